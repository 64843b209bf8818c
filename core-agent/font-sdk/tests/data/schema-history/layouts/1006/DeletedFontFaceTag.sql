-- table
 CREATE  TABLE DeletedFontFaceTag ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , font_identifier TEXT NOT NULL , uuid TEXT NOT NULL , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontFaceTag_font_identifier_idx ON DeletedFontFaceTag ( font_identifier ASC ) ; 
CREATE  INDEX DeletedFontFaceTag_uuid_idx ON DeletedFontFaceTag ( uuid ASC ) ; 
