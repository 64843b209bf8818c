-- table
 CREATE  TABLE Favorite ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , User_id INTEGER REFERENCES User ( id ) , UNIQUE( FontFace_id, User_id )  ) ; 
-- guards
FontFace_id FontFace id
