-- table
 CREATE  TABLE FontFace ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , scanned_foundry_id INTEGER NOT NULL  REFERENCES FontFoundry ( id ) , assigned_foundry_id INTEGER NOT NULL  REFERENCES FontFoundry ( id ) , scanned_classification_id INTEGER NOT NULL  REFERENCES FontClassification ( id ) , assigned_classification_id INTEGER NOT NULL  REFERENCES FontClassification ( id ) , family_id INTEGER NOT NULL  REFERENCES FontFamily ( id ) , server_id INTEGER REFERENCES Server ( id ) , scanned_family_group_id INTEGER NOT NULL  REFERENCES FamilyGroup ( id ) , assigned_family_group_id INTEGER NOT NULL  REFERENCES FamilyGroup ( id ) , postscript_name TEXT NOT NULL , display_name TEXT NOT NULL , full_name TEXT NOT NULL , win_full_name TEXT NOT NULL , font_version TEXT NOT NULL , gwf TEXT, da TEXT DEFAULT '' NOT NULL , type TEXT NOT NULL , kerning_chk INTEGER NOT NULL , glyphseal_chk INTEGER NOT NULL , legacyGlyphSeal_chk INTEGER NOT NULL , font_price INTEGER DEFAULT 0 NOT NULL , fontLocation TEXT NOT NULL , platform TEXT NOT NULL , system_font_kind INTEGER NOT NULL , blacklist_scope INTEGER DEFAULT 0 NOT NULL , fontIsLocal INTEGER DEFAULT 0 NOT NULL , isFavorite INTEGER DEFAULT 0 NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT type_stringValue_constraint CHECK ( type IN ( '--', 'TrueType', 'PostScript', 'Outline', 'OpenType - TT', 'OpenType - PS', 'PostScript - MM', 'OCF', 'CID', 'TrueType Collection' ) ) ,  CONSTRAINT fontLocation_stringValue_constraint CHECK ( fontLocation IN ( '1', '2', '3', '4', '5', '6', '7', '8', '9', '10' ) ) ,  CONSTRAINT platform_stringValue_constraint CHECK ( platform IN ( '0', '1', '2' ) ) ,  CONSTRAINT system_font_kind_enumValue_constraint CHECK ( system_font_kind IN ( 0, 1, 2, 3 ) ) ,  CONSTRAINT blacklist_scope_enumValue_constraint CHECK ( blacklist_scope IN ( 0, 1, 2, 3 ) ) ,  CONSTRAINT fontIsLocal_boolValue_constraint CHECK ( fontIsLocal IN ( 0, 1 ) ) ,  CONSTRAINT isFavorite_boolValue_constraint CHECK ( isFavorite IN ( 0, 1 ) )  ) ; 
-- guards
scanned_foundry_id FontFoundry id
assigned_foundry_id FontFoundry id
scanned_classification_id FontClassification id
assigned_classification_id FontClassification id
family_id FontFamily id
scanned_family_group_id FamilyGroup id
assigned_family_group_id FamilyGroup id
-- indexes
CREATE  INDEX FontFace_serverAssignedUuid_idx ON FontFace ( serverAssignedUuid ASC ) ; 
CREATE  INDEX FontFace_postscript_name_idx ON FontFace ( postscript_name ASC ) ; 
CREATE  INDEX FontFace_glyphseal_chk_idx ON FontFace ( glyphseal_chk ASC ) ; 
CREATE  INDEX FontFace_assigned_family_group_id_idx ON FontFace ( assigned_family_group_id ASC ) ; 
CREATE  UNIQUE  INDEX FontFace_gwf_idx ON FontFace ( gwf ASC ) ; 
