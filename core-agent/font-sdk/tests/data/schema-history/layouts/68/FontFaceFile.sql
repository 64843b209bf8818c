-- table
 CREATE  TABLE FontFaceFile ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , AssetFile_id INTEGER NOT NULL  REFERENCES AssetFile ( id ) , UNIQUE( FontFace_id, AssetFile_id )  ) ; 
-- guards
FontFace_id FontFace id
AssetFile_id AssetFile id
-- indexes
CREATE  INDEX FontFaceFile_AssetFile_id_idx ON FontFaceFile ( AssetFile_id ASC ) ; 
