-- table
 CREATE  TABLE FontSmartSet ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , query_terms TEXT NOT NULL , isLocked INTEGER DEFAULT 0 NOT NULL , user_id INTEGER REFERENCES User ( id ) , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT isLocked_boolValue_constraint CHECK ( isLocked IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontSmartSet_serverAssignedUuid_idx ON FontSmartSet ( serverAssignedUuid ASC ) ; 
