-- table
 CREATE  TABLE AssetFile ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , fuid TEXT DEFAULT '' NOT NULL , local_path TEXT NOT NULL  UNIQUE , file_size INTEGER NOT NULL , isDizovariFile INTEGER NOT NULL , isReady INTEGER DEFAULT 0 NOT NULL , deleted INTEGER DEFAULT 0 NOT NULL , mime_type TEXT DEFAULT '' NOT NULL , serverAssignedUuid TEXT DEFAULT '' NOT NULL , serverAssignedVersion INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT isDizovariFile_boolValue_constraint CHECK ( isDizovariFile IN ( 0, 1 ) ) ,  CONSTRAINT isReady_boolValue_constraint CHECK ( isReady IN ( 0, 1 ) ) ,  CONSTRAINT deleted_boolValue_constraint CHECK ( deleted IN ( 0, 1 ) )  ) ; 
-- indexes
CREATE  INDEX AssetFile_serverAssignedUuid_idx ON AssetFile ( serverAssignedUuid ASC ) ; 
