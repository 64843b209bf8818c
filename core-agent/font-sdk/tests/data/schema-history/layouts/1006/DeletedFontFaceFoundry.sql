-- table
 CREATE  TABLE DeletedFontFaceFoundry ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , font_identifier TEXT NOT NULL , uuid TEXT NOT NULL , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontFaceFoundry_font_identifier_idx ON DeletedFontFaceFoundry ( font_identifier ASC ) ; 
CREATE  INDEX DeletedFontFaceFoundry_uuid_idx ON DeletedFontFaceFoundry ( uuid ASC ) ; 
