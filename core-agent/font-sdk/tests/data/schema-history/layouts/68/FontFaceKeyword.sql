-- table
 CREATE  TABLE FontFaceKeyword ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontKeyword_id INTEGER NOT NULL  REFERENCES FontKeyword ( id ) , UNIQUE( FontFace_id, FontKeyword_id )  ) ; 
-- guards
FontFace_id FontFace id
FontKeyword_id FontKeyword id
-- indexes
CREATE  INDEX FontFaceKeyword_FontKeyword_id_idx ON FontFaceKeyword ( FontKeyword_id ASC ) ; 
