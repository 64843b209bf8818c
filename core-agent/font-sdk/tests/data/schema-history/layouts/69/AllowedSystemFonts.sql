-- table
 CREATE  TABLE AllowedSystemFonts ( fileName TEXT NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( fileName, server_id )  ) ; 
-- indexes
CREATE  INDEX AllowedSystemFonts_server_id_idx ON AllowedSystemFonts ( server_id ASC ) ; 
CREATE  INDEX AllowedSystemFonts_serverAssignedUuid_idx ON AllowedSystemFonts ( serverAssignedUuid ASC ) ; 
