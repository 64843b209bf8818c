-- table
 CREATE  TABLE FontFaceFoundry ( FontFace_id INTEGER NOT NULL  UNIQUE  REFERENCES FontFace ( id ) , FontFoundry_id INTEGER REFERENCES FontFoundry ( id ) , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- guards
FontFace_id FontFace id
-- indexes
CREATE  INDEX FontFaceFoundry_uploaded_idx ON FontFaceFoundry ( uploaded ASC ) ; 
