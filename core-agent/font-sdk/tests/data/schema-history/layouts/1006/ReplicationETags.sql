-- table
 CREATE  TABLE ReplicationETags ( key TEXT UNIQUE , value TEXT ) ; 
-- indexes
CREATE  INDEX ReplicationETags_key_idx ON ReplicationETags ( key ASC ) ; 
