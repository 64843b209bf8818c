-- table
 CREATE  TABLE UserSettings ( UserSettings_id INTEGER NOT NULL  REFERENCES User ( id ) , key TEXT NOT NULL , value TEXT NOT NULL , UNIQUE( UserSettings_id, key )  ) ; 
-- guards
UserSettings_id User id
