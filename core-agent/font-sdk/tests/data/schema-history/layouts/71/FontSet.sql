-- table
 CREATE  TABLE FontSet ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , parentSet_id INTEGER REFERENCES FontSet ( id ) , workgroup_id INTEGER NOT NULL  REFERENCES FontWorkgroup ( id ) , user_id INTEGER REFERENCES User ( id ) , name TEXT NOT NULL , lineage TEXT NOT NULL , type INTEGER NOT NULL , isServerPermActive INTEGER DEFAULT 0 NOT NULL , fontCount INTEGER DEFAULT 0 NOT NULL , permActiveFontCount INTEGER DEFAULT 0 NOT NULL , tempActiveFontCount INTEGER DEFAULT 0 NOT NULL , createdBy TEXT DEFAULT '' NOT NULL , creation_date TEXT DEFAULT '' NOT NULL , modifiedBy TEXT DEFAULT '' NOT NULL , modification_date TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT type_enumValue_constraint CHECK ( type IN ( 0, 1, 2, 3, 4, 5, 6 ) ) ,  CONSTRAINT isServerPermActive_boolValue_constraint CHECK ( isServerPermActive IN ( 0, 1 ) )  ) ; 
-- guards
workgroup_id FontWorkgroup id
-- indexes
CREATE  INDEX FontSet_parentSet_id_idx ON FontSet ( parentSet_id ASC ) ; 
CREATE  INDEX FontSet_workgroup_id_idx ON FontSet ( workgroup_id ASC ) ; 
CREATE  INDEX FontSet_serverAssignedUuid_idx ON FontSet ( serverAssignedUuid ASC ) ; 
