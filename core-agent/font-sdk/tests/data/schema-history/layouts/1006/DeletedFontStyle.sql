-- table
 CREATE  TABLE DeletedFontStyle ( uuid TEXT UNIQUE , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontStyle_uuid_idx ON DeletedFontStyle ( uuid ASC ) ; 
