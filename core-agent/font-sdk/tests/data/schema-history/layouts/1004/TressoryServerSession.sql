-- table
 CREATE  TABLE TressoryServerSession ( sinfo TEXT NOT NULL  UNIQUE  ) ; 
