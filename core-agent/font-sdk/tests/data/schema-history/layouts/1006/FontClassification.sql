-- table
 CREATE  TABLE FontClassification ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , value TEXT NOT NULL , isLocked INTEGER DEFAULT 1 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( value, server_id ) ,  CONSTRAINT isLocked_boolValue_constraint CHECK ( isLocked IN ( 0, 1 ) ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontClassification_uploaded_idx ON FontClassification ( uploaded ASC ) ; 
CREATE  INDEX FontClassification_server_id_idx ON FontClassification ( server_id ASC ) ; 
CREATE  INDEX FontClassification_serverAssignedUuid_idx ON FontClassification ( serverAssignedUuid ASC ) ; 
