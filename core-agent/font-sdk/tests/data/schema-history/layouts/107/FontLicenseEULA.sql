-- table
 CREATE  TABLE FontLicenseEULA ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , display_name TEXT NOT NULL , url TEXT NOT NULL , fuid TEXT DEFAULT '' NOT NULL , fontLicense_id INTEGER NOT NULL  REFERENCES FontLicense ( id ) , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL  ) ; 
-- guards
fontLicense_id FontLicense id
-- indexes
CREATE  INDEX FontLicenseEULA_serverAssignedUuid_idx ON FontLicenseEULA ( serverAssignedUuid ASC ) ; 
