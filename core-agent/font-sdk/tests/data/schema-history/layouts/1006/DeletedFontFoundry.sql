-- table
 CREATE  TABLE DeletedFontFoundry ( uuid TEXT UNIQUE , date_updated TEXT NOT NULL  ) ; 
-- indexes
CREATE  INDEX DeletedFontFoundry_uuid_idx ON DeletedFontFoundry ( uuid ASC ) ; 
