-- table
 CREATE  TABLE FontFaceKeyword ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontKeyword_id INTEGER NOT NULL  REFERENCES FontKeyword ( id ) , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , UNIQUE( FontFace_id, FontKeyword_id ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- guards
FontFace_id FontFace id
FontKeyword_id FontKeyword id
-- indexes
CREATE  INDEX FontFaceKeyword_FontKeyword_id_idx ON FontFaceKeyword ( FontKeyword_id ASC ) ; 
CREATE  INDEX FontFaceKeyword_uploaded_idx ON FontFaceKeyword ( uploaded ASC ) ; 
