-- table
 CREATE  TABLE ServerSession ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , user_id INTEGER NOT NULL  REFERENCES User ( id ) , server_id INTEGER NOT NULL  REFERENCES Server ( id ) , session_uuid TEXT NOT NULL  UNIQUE , online_state INTEGER NOT NULL , last_offline TEXT NOT NULL ,  CONSTRAINT online_state_enumValue_constraint CHECK ( online_state IN ( 1, 2, 3 ) )  ) ; 
-- triggers
  CREATE TRIGGER single_session_constraint BEFORE INSERT ON ServerSession FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE "ServerSession" VIOLATES single_session_constraint CONSTRAINT ') WHERE ( SELECT COUNT(*)  FROM ServerSession ) > 0 ; END ; 
-- guards
user_id User id
server_id Server id
