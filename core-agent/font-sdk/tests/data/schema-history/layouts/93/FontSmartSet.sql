-- table
 CREATE  TABLE FontSmartSet ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , query_terms TEXT NOT NULL , user_id INTEGER REFERENCES User ( id ) , workgroup_id INTEGER REFERENCES FontWorkgroup ( id ) , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL  ) ; 
-- indexes
CREATE  INDEX FontSmartSet_serverAssignedUuid_idx ON FontSmartSet ( serverAssignedUuid ASC ) ; 
