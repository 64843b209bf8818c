-- table
 CREATE  TABLE FontWorkgroup ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , type TEXT NOT NULL , sites TEXT DEFAULT '' NOT NULL , fontCount INTEGER DEFAULT 0 NOT NULL , createdBy TEXT DEFAULT '' NOT NULL , creation_date TEXT DEFAULT '' NOT NULL , modifiedBy TEXT DEFAULT '' NOT NULL , modification_date TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT type_stringValue_constraint CHECK ( type IN ( '4', '3', '2', '1', '0', '5', '6' ) )  ) ; 
-- triggers
  CREATE TRIGGER single_systems_fonts_workgroup_constraint AFTER INSERT ON FontWorkgroup FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE "FontWorkgroup" VIOLATES single_systems_fonts_workgroup_constraint CONSTRAINT ' ) WHERE ( SELECT COUNT(*) FROM FontWorkgroup WHERE type = 4 ) > 1 ; END ; 
-- indexes
CREATE  INDEX FontWorkgroup_serverAssignedUuid_idx ON FontWorkgroup ( serverAssignedUuid ASC ) ; 
