-- table
 CREATE  TABLE Server ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , address TEXT NOT NULL , port INTEGER NOT NULL , server_uuid TEXT NOT NULL  UNIQUE , type INTEGER NOT NULL , cached INTEGER NOT NULL ,  CONSTRAINT type_enumValue_constraint CHECK ( type IN ( 1, 2, 3 ) ) ,  CONSTRAINT cached_boolValue_constraint CHECK ( cached IN ( 0, 1 ) )  ) ; 
