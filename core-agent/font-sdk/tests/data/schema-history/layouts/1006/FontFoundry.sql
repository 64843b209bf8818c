-- table
 CREATE  TABLE FontFoundry ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , value TEXT NOT NULL , isLocked INTEGER DEFAULT 1 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( value, server_id ) ,  CONSTRAINT isLocked_boolValue_constraint CHECK ( isLocked IN ( 0, 1 ) ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontFoundry_uploaded_idx ON FontFoundry ( uploaded ASC ) ; 
CREATE  INDEX FontFoundry_server_id_idx ON FontFoundry ( server_id ASC ) ; 
CREATE  INDEX FontFoundry_serverAssignedUuid_idx ON FontFoundry ( serverAssignedUuid ASC ) ; 
