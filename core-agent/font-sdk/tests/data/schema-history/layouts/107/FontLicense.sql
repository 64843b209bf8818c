-- table
 CREATE  TABLE FontLicense ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , seats INTEGER NOT NULL , vendor TEXT NOT NULL , enforcement_mode INTEGER NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( name, server_id ) ,  CONSTRAINT enforcement_mode_enumValue_constraint CHECK ( enforcement_mode IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontLicense_server_id_idx ON FontLicense ( server_id ASC ) ; 
CREATE  INDEX FontLicense_serverAssignedUuid_idx ON FontLicense ( serverAssignedUuid ASC ) ; 
