-- table
 CREATE  TABLE DeletedFontFaceClassification ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , font_identifier TEXT NOT NULL , uuid TEXT NOT NULL , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontFaceClassification_font_identifier_idx ON DeletedFontFaceClassification ( font_identifier ASC ) ; 
CREATE  INDEX DeletedFontFaceClassification_uuid_idx ON DeletedFontFaceClassification ( uuid ASC ) ; 
