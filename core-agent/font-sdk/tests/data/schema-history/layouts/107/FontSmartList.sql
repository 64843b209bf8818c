-- table
 CREATE  TABLE FontSmartList ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , query_terms TEXT NOT NULL , user_id INTEGER REFERENCES User ( id ) , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL  ) ; 
-- indexes
CREATE  INDEX FontSmartList_serverAssignedUuid_idx ON FontSmartList ( serverAssignedUuid ASC ) ; 
