-- table
 CREATE  TABLE Favorite ( FontFace_id INTEGER NOT NULL  REFERENCES FontFace ( id ) , User_id INTEGER REFERENCES User ( id ) , is_favorite INTEGER DEFAULT 0 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , UNIQUE( FontFace_id, User_id ) ,  CONSTRAINT is_favorite_boolValue_constraint CHECK ( is_favorite IN ( 0, 1 ) ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- guards
FontFace_id FontFace id
-- indexes
CREATE  INDEX Favorite_uploaded_idx ON Favorite ( uploaded ASC ) ; 
