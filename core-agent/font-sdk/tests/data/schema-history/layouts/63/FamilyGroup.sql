-- table
 CREATE  TABLE FamilyGroup ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , foundry_id INTEGER NOT NULL  REFERENCES FontFoundry ( id ) , family_id INTEGER NOT NULL  REFERENCES FontFamily ( id ) , assigned_name TEXT NOT NULL , scanned_name TEXT NOT NULL , font_type TEXT NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( font_type, family_id, foundry_id, server_id ) ,  CONSTRAINT font_type_stringValue_constraint CHECK ( font_type IN ( '--', 'TrueType', 'PostScript', 'Outline', 'OpenType - TT', 'OpenType - PS', 'PostScript - MM', 'OCF', 'CID' ) )  ) ; 
-- guards
foundry_id FontFoundry id
family_id FontFamily id
-- indexes
CREATE  INDEX FamilyGroup_server_id_idx ON FamilyGroup ( server_id ASC ) ; 
CREATE  INDEX FamilyGroup_serverAssignedUuid_idx ON FamilyGroup ( serverAssignedUuid ASC ) ; 
