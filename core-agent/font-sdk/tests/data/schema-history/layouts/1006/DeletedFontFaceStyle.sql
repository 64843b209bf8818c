-- table
 CREATE  TABLE DeletedFontFaceStyle ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , font_identifier TEXT NOT NULL , uuid TEXT NOT NULL , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontFaceStyle_font_identifier_idx ON DeletedFontFaceStyle ( font_identifier ASC ) ; 
CREATE  INDEX DeletedFontFaceStyle_uuid_idx ON DeletedFontFaceStyle ( uuid ASC ) ; 
