-- table
 CREATE  TABLE FamilyGroup ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , foundry_id INTEGER NOT NULL  REFERENCES FontFoundry ( id ) , family_id INTEGER NOT NULL  REFERENCES FontFamily ( id ) , assigned_name TEXT NOT NULL , scanned_name TEXT NOT NULL , font_type TEXT NOT NULL , fontCount INTEGER DEFAULT 0 NOT NULL , permActiveFontCount INTEGER DEFAULT 0 NOT NULL , tempActiveFontCount INTEGER DEFAULT 0 NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , UNIQUE( font_type, family_id, foundry_id, server_id ) ,  CONSTRAINT font_type_stringValue_constraint CHECK ( font_type IN ( '--', 'TrueType', 'PostScript', 'Outline', 'OpenType - TT', 'OpenType - PS', 'PostScript - MM', 'OCF', 'CID' ) )  ) ; 
-- triggers
CREATE TRIGGER familyGroupFontCountIncrement_trigger AFTER INSERT ON FontFace FOR EACH ROW
  BEGIN
    UPDATE FamilyGroup SET fontCount = fontCount + 1 WHERE FamilyGroup.id = NEW.assigned_family_group_id ;
  END ;
CREATE TRIGGER familyGroupFontCountUpdate_trigger AFTER UPDATE OF assigned_family_group_id ON FontFace FOR EACH ROW
  BEGIN
    UPDATE FamilyGroup SET fontCount = fontCount - 1 WHERE FamilyGroup.id = OLD.assigned_family_group_id ;
    UPDATE FamilyGroup SET fontCount = fontCount + 1 WHERE FamilyGroup.id = NEW.assigned_family_group_id ;
  END ;
CREATE TRIGGER familyGroupUpdateTempActiveFontCount_trigger AFTER UPDATE OF assigned_family_group_id ON FontFace FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = NEW.id ) IN ( 3, 1, 2 )
  BEGIN
    UPDATE FamilyGroup SET tempActiveFontCount = tempActiveFontCount + 1 WHERE FamilyGroup.id = NEW.assigned_family_group_id ;
    UPDATE FamilyGroup SET tempActiveFontCount = tempActiveFontCount - 1 WHERE FamilyGroup.id = OLD.assigned_family_group_id ;
  END ;
CREATE TRIGGER familyGroupUpdatePermActiveFontCount_trigger AFTER UPDATE OF assigned_family_group_id ON FontFace FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = NEW.id ) IN ( 4, 5 )
  BEGIN
    UPDATE FamilyGroup SET permActiveFontCount = permActiveFontCount + 1 WHERE FamilyGroup.id = NEW.assigned_family_group_id ;
    UPDATE FamilyGroup SET permActiveFontCount = permActiveFontCount - 1 WHERE FamilyGroup.id = OLD.assigned_family_group_id ;
  END ;
CREATE TRIGGER familyGroupFontCountDecrement_trigger AFTER DELETE ON FontFace FOR EACH ROW
  BEGIN
    UPDATE FamilyGroup SET fontCount = fontCount - 1 WHERE FamilyGroup.id = OLD.assigned_family_group_id ;
  END ;
-- guards
foundry_id FontFoundry id
family_id FontFamily id
-- indexes
CREATE  INDEX FamilyGroup_server_id_idx ON FamilyGroup ( server_id ASC ) ; 
CREATE  INDEX FamilyGroup_serverAssignedUuid_idx ON FamilyGroup ( serverAssignedUuid ASC ) ; 
