-- table
 CREATE  TABLE AllowedSystemFonts ( Server_id INTEGER REFERENCES Server ( id ) , fileName TEXT NOT NULL , UNIQUE( fileName, Server_id )  ) ; 
