-- table
 CREATE  TABLE TermsOfUse ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , display_name TEXT NOT NULL , UNIQUE( display_name, server_id )  ) ; 
-- indexes
CREATE  INDEX TermsOfUse_server_id_idx ON TermsOfUse ( server_id ASC ) ; 
CREATE  INDEX TermsOfUse_serverAssignedUuid_idx ON TermsOfUse ( serverAssignedUuid ASC ) ; 
