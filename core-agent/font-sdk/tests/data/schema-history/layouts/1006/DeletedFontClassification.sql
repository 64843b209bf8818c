-- table
 CREATE  TABLE DeletedFontClassification ( uuid TEXT UNIQUE , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontClassification_uuid_idx ON DeletedFontClassification ( uuid ASC ) ; 
