-- Canonical rows of the layouts of 91 to 94: those of 98 but the
-- favourite, which came as a flag of the face at 97.
INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('localhost', 0, 'server-1', 1, 0);
INSERT INTO User (server_id, userId, password, auto_login, primary_user) VALUES (1, 'user', '', 0, 1);
INSERT INTO FontFoundry (value) VALUES ('Foundry A');
INSERT INTO FontClassification (value) VALUES ('Serif');
INSERT INTO FontFamily (value) VALUES ('Family A');
INSERT INTO FontStyle (style) VALUES ('Bold');
INSERT INTO FontKeyword (keyword) VALUES ('display');
INSERT INTO FamilyGroup (foundry_id, family_id, assigned_name, scanned_name, font_type) VALUES (1, 1, 'Family A', 'Family A', 'OpenType - PS');
INSERT INTO FontFace (scanned_foundry_id, scanned_classification_id, family_id, scanned_family_group_id, assigned_foundry_id, assigned_classification_id, assigned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind)
  VALUES (1, 1, 1, 1, 1, 1, 1, 'FamilyA-Regular', 'Family A Regular', 'Family A Regular', 'Family A Regular', '1.000', 'OpenType - PS', 11, 12, 13, '1', '2', 0);
INSERT INTO FontFace (scanned_foundry_id, scanned_classification_id, family_id, scanned_family_group_id, assigned_foundry_id, assigned_classification_id, assigned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind)
  VALUES (1, 1, 1, 1, 1, 1, 1, 'FamilyA-Bold', 'Family A Bold', 'Family A Bold', 'Family A Bold', '1.000', 'OpenType - PS', 21, 22, 23, '1', '2', 0);
INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id) VALUES (2, 1);
INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1);
INSERT INTO FontWorkgroup (name, type) VALUES ('My Fonts', '1');
INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id, date_added) VALUES (1, 1, '2026-01-02T03:04:05.000Z');
INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id, date_added) VALUES (2, 1, '2026-01-02T03:04:06.000Z');
INSERT INTO FontSet (workgroup_id, user_id, name, lineage, type) VALUES (1, 1, 'Set A', '/', 0);
INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (1, 1, '4', 7);
INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);
INSERT INTO FontSmartSet (name, query_terms) VALUES ('Recent', '<query/>');
INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) VALUES ('/vault/1/FamilyA-Regular.otf', '/vault/1', 1000, 0);
INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 1);
INSERT INTO UserSettings (UserSettings_id, key, value) VALUES (1, 'lastView', 'list');
INSERT INTO FontLicense (name, seats, vendor) VALUES ('Desktop', 5, 'Foundry A');
INSERT INTO FontFaceLicense (FontFace_id, FontLicense_id) VALUES (1, 1);
INSERT INTO AllowedSystemFonts (fileName) VALUES ('Helvetica.ttc');
