-- table
 CREATE  TABLE FontFaceSet ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontSet_id INTEGER NOT NULL  REFERENCES FontSet ( id ) , UNIQUE( FontFace_id, FontSet_id )  ) ; 
-- triggers
CREATE TRIGGER FontSet_fontCountIncrement_trigger AFTER INSERT ON FontFaceSet FOR EACH ROW
  BEGIN UPDATE FontSet SET fontCount = fontCount + 1 WHERE FontSet.id = NEW.FontSet_id ; END ;
CREATE TRIGGER FontSet_fontCountDecrement_trigger AFTER DELETE ON FontFaceSet FOR EACH ROW
  BEGIN UPDATE FontSet SET fontCount = fontCount - 1 WHERE FontSet.id = OLD.FontSet_id ; END ;
CREATE TRIGGER setInsertTempActiveFontCount_trigger AFTER INSERT ON FontFaceSet FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = NEW.FontFace_id ) IN ( 3, 1, 2 )
  BEGIN UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount + 1 WHERE FontSet.id = NEW.FontSet_id ; END ;
CREATE TRIGGER setInsertPermActiveFontCount_trigger AFTER INSERT ON FontFaceSet FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = NEW.FontFace_id ) IN ( 4, 5 )
  BEGIN UPDATE FontSet SET permActiveFontCount = permActiveFontCount + 1 WHERE FontSet.id = NEW.FontSet_id ; END ;
CREATE TRIGGER setDeletePermActiveCountDecrement_trigger AFTER DELETE ON FontFaceSet FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = OLD.FontFace_id ) IN ( 4, 5 )
  BEGIN UPDATE FontSet SET permActiveFontCount = permActiveFontCount - 1 WHERE FontSet.id = OLD.FontSet_id ; END ;
CREATE TRIGGER setDeleteTempActiveCountDecrement_trigger AFTER DELETE ON FontFaceSet FOR EACH ROW
  WHEN ( SELECT status FROM FontActivation WHERE face_id = OLD.FontFace_id ) IN ( 3, 1, 2 )
  BEGIN UPDATE FontSet SET tempActiveFontCount = tempActiveFontCount - 1 WHERE FontSet.id = OLD.FontSet_id ; END ;
-- guards
FontFace_id FontFace id
FontSet_id FontSet id
-- indexes
CREATE  INDEX FontFaceSet_FontSet_id_idx ON FontFaceSet ( FontSet_id ASC ) ; 
