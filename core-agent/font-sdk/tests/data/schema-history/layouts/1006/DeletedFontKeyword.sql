-- table
 CREATE  TABLE DeletedFontKeyword ( uuid TEXT UNIQUE , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontKeyword_uuid_idx ON DeletedFontKeyword ( uuid ASC ) ; 
