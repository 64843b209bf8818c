-- table
 CREATE  TABLE FontPreviewActivationFile ( FontPreviewActivation_id INTEGER NOT NULL  REFERENCES FontPreviewActivation ( id ) , AssetFile_id INTEGER NOT NULL  REFERENCES AssetFile ( id ) , UNIQUE( FontPreviewActivation_id, AssetFile_id )  ) ; 
-- guards
FontPreviewActivation_id FontPreviewActivation id
AssetFile_id AssetFile id
-- indexes
CREATE  INDEX FontPreviewActivationFile_AssetFile_id_idx ON FontPreviewActivationFile ( AssetFile_id ASC ) ; 
