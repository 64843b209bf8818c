-- table
 CREATE  TABLE FontFaceClassification ( FontFace_id INTEGER NOT NULL  UNIQUE  REFERENCES FontFace ( id ) , FontClassification_id INTEGER REFERENCES FontClassification ( id ) , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- guards
FontFace_id FontFace id
-- indexes
CREATE  INDEX FontFaceClassification_uploaded_idx ON FontFaceClassification ( uploaded ASC ) ; 
