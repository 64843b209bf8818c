-- Canonical rows of the tables new at 68, after those of rows/62.sql.
INSERT INTO UserSettings (UserSettings_id, key, value) VALUES (1, 'lastView', 'list');
INSERT INTO AllowedSystemFonts (fileName) VALUES ('Helvetica.ttc');
