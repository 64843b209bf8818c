-- table
 CREATE  TABLE FontFaceStyle ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontStyle_id INTEGER NOT NULL  REFERENCES FontStyle ( id ) , IsScanned INTEGER DEFAULT 1 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , UNIQUE( FontFace_id, FontStyle_id, IsScanned ) ,  CONSTRAINT IsScanned_boolValue_constraint CHECK ( IsScanned IN ( 0, 1 ) ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- guards
FontFace_id FontFace id
FontStyle_id FontStyle id
-- indexes
CREATE  INDEX FontFaceStyle_FontStyle_id_idx ON FontFaceStyle ( FontStyle_id ASC ) ; 
CREATE  INDEX FontFaceStyle_uploaded_idx ON FontFaceStyle ( uploaded ASC ) ; 
