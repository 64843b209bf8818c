-- table
 CREATE  TABLE FontKeyword ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , keyword TEXT NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL , server_id INTEGER DEFAULT 0 NOT NULL , uploaded INTEGER DEFAULT 0 NOT NULL , date_updated TEXT DEFAULT '' NOT NULL , UNIQUE( keyword, server_id ) ,  CONSTRAINT uploaded_boolValue_constraint CHECK ( uploaded IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX FontKeyword_server_id_idx ON FontKeyword ( server_id ASC ) ; 
CREATE  INDEX FontKeyword_serverAssignedUuid_idx ON FontKeyword ( serverAssignedUuid ASC ) ; 
CREATE  INDEX FontKeyword_uploaded_idx ON FontKeyword ( uploaded ASC ) ; 
