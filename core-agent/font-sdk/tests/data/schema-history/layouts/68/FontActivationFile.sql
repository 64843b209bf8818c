-- table
 CREATE  TABLE FontActivationFile ( FontActivation_id INTEGER NOT NULL  REFERENCES FontActivation ( id ) , AssetFile_id INTEGER NOT NULL  REFERENCES AssetFile ( id ) , UNIQUE( FontActivation_id, AssetFile_id )  ) ; 
-- guards
FontActivation_id FontActivation id
AssetFile_id AssetFile id
-- indexes
CREATE  INDEX FontActivationFile_AssetFile_id_idx ON FontActivationFile ( AssetFile_id ASC ) ; 
