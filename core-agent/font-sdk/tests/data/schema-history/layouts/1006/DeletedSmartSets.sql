-- table
 CREATE  TABLE DeletedSmartSets ( uuid TEXT UNIQUE  ) ; 
-- indexes
CREATE  INDEX DeletedSmartSets_uuid_idx ON DeletedSmartSets ( uuid ASC ) ; 
