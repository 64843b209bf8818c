-- table
 CREATE  TABLE FontFaceWorkgroup ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontWorkgroup_id INTEGER NOT NULL  REFERENCES FontWorkgroup ( id ) , date_added TEXT DEFAULT '' NOT NULL , addedBy TEXT DEFAULT '' NOT NULL , UNIQUE( FontFace_id, FontWorkgroup_id )  ) ; 
-- triggers
CREATE TRIGGER FontWorkgroup_fontCountIncrement_trigger AFTER INSERT ON FontFaceWorkgroup FOR EACH ROW
  BEGIN UPDATE FontWorkgroup SET fontCount = fontCount + 1 WHERE FontWorkgroup.id = NEW.FontWorkgroup_id ; END ;
CREATE TRIGGER FontWorkgroup_fontCountDecrement_trigger AFTER DELETE ON FontFaceWorkgroup FOR EACH ROW
  BEGIN UPDATE FontWorkgroup SET fontCount = fontCount - 1 WHERE FontWorkgroup.id = OLD.FontWorkgroup_id ; END ;
-- guards
FontFace_id FontFace id
FontWorkgroup_id FontWorkgroup id
-- indexes
CREATE  INDEX FontFaceWorkgroup_FontWorkgroup_id_idx ON FontFaceWorkgroup ( FontWorkgroup_id ASC ) ; 
