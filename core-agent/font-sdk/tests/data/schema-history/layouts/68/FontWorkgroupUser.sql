-- table
 CREATE  TABLE FontWorkgroupUser ( FontWorkgroup_id INTEGER NOT NULL  REFERENCES FontWorkgroup ( id ) , User_id INTEGER NOT NULL  REFERENCES User ( id ) , workgroup_user_permissions_fk INTEGER NOT NULL  REFERENCES FontWorkgroupUserPermissions ( id ) , UNIQUE( FontWorkgroup_id, User_id )  ) ; 
-- triggers
  CREATE TRIGGER single_user_personal_workgroup_constraint AFTER INSERT ON FontWorkgroupUser FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE "FontWorkgroupUser" VIOLATES single_user_personal_workgroup_constraint CONSTRAINT ') WHERE ( SELECT COUNT(*)   FROM FontWorkgroupUser  JOIN FontWorkgroup ON FontWorkgroup.id = FontWorkgroup_id WHERE NEW.FontWorkgroup_id = FontWorkgroup.id AND type = 2 ) > 1 ; END ; CREATE TRIGGER single_user_local_personal_workgroup_constraint AFTER INSERT ON FontWorkgroupUser FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE "FontWorkgroupUser" VIOLATES single_user_local_personal_workgroup_constraint CONSTRAINT ') WHERE ( SELECT COUNT(*)   FROM FontWorkgroupUser  JOIN FontWorkgroup ON FontWorkgroup.id = FontWorkgroup_id WHERE NEW.FontWorkgroup_id = FontWorkgroup.id AND type = 3 ) > 1 ; END ; 
-- guards
FontWorkgroup_id FontWorkgroup id
User_id User id
workgroup_user_permissions_fk FontWorkgroupUserPermissions id
-- indexes
CREATE  INDEX FontWorkgroupUser_User_id_idx ON FontWorkgroupUser ( User_id ASC ) ; 
