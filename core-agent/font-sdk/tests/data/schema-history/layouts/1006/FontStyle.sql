-- table
 CREATE  TABLE FontStyle ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , style TEXT NOT NULL , isLocked INTEGER DEFAULT 1 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( style, server_id ) ,  CONSTRAINT isLocked_boolValue_constraint CHECK ( isLocked IN ( 0, 1 ) ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontStyle_uploaded_idx ON FontStyle ( uploaded ASC ) ; 
CREATE  INDEX FontStyle_server_id_idx ON FontStyle ( server_id ASC ) ; 
CREATE  INDEX FontStyle_serverAssignedUuid_idx ON FontStyle ( serverAssignedUuid ASC ) ; 
