-- table
 CREATE  TABLE FontFaceLicense ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , FontLicense_id INTEGER NOT NULL  REFERENCES FontLicense ( id ) , UNIQUE( FontFace_id, FontLicense_id )  ) ; 
-- guards
FontFace_id FontFace id
FontLicense_id FontLicense id
-- indexes
CREATE  INDEX FontFaceLicense_FontLicense_id_idx ON FontFaceLicense ( FontLicense_id ASC ) ; 
