-- table
 CREATE  TABLE FontActivation ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , face_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , user_id INTEGER REFERENCES User ( id ) , status INTEGER NOT NULL , activationID INTEGER NOT NULL , UNIQUE( face_id, user_id ) ,  CONSTRAINT status_enumValue_constraint CHECK ( status IN ( 0, 1, 2, 3, 4, 5, 6, 7 ) )  ) ; 
-- triggers
CREATE TRIGGER set_fontTempActivationCountIncrement_trigger AFTER INSERT ON FontActivation FOR EACH ROW
  WHEN NEW.status IN ( 3, 1, 2 ) AND NEW.activationID != 0
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermActivationCountIncrement_trigger AFTER INSERT ON FontActivation FOR EACH ROW
  WHEN NEW.status IN ( 5, 4 ) AND NEW.activationID != 0
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontSystemPermActivationCountIncrement_trigger AFTER INSERT ON FontActivation FOR EACH ROW
  WHEN NEW.status IN ( 6 )
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontTempToPermActivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 3, 1, 2 ) AND NEW.status IN ( 4, 5 )
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount - 1, permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermToTempActivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 4, 5 ) AND NEW.status IN ( 3, 1, 2 )
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount + 1, permActiveFontCount = permActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermAutoDeactivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status = 4 AND OLD.activationID != 0 AND NEW.status = 4 AND NEW.activationID = 0
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermAutoActivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 4, 5 ) AND OLD.activationID = 0 AND NEW.status IN ( 4, 5 ) AND NEW.activationID != 0
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermDeactivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 4, 5 ) AND NEW.status = 0
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontTempDeactivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 3, 1, 2 ) AND NEW.status = 0
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontTempActivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status = 0 AND NEW.status IN ( 3, 1, 2 )
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermActivationCountUpdate_trigger AFTER UPDATE ON FontActivation FOR EACH ROW
  WHEN OLD.status = 0 AND OLD.activationID != 0 AND NEW.status IN ( 4, 5 ) AND NEW.activationID != 0
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = NEW.face_id ) ;
  END ;
CREATE TRIGGER set_fontPermActivationCountDecrement_trigger AFTER DELETE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 4, 5, 6 )
  BEGIN
    UPDATE FontSet SET permActiveFontCount = permActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = OLD.face_id ) ;
  END ;
CREATE TRIGGER set_fontTempActivationCountDecrement_trigger AFTER DELETE ON FontActivation FOR EACH ROW
  WHEN OLD.status IN ( 3, 1, 2 )
  BEGIN
    UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount - 1 WHERE FontSet.id IN ( SELECT FontSet_id FROM FontFaceSet WHERE FontFace_id = OLD.face_id ) ;
  END ;
-- guards
face_id FontFace id
