-- table
 CREATE  TABLE FontLicenseTermsOfUse ( FontLicense_id INTEGER NOT NULL  REFERENCES FontLicense ( id ) , TermsOfUse_id INTEGER NOT NULL  REFERENCES TermsOfUse ( id ) , UNIQUE( FontLicense_id, TermsOfUse_id )  ) ; 
-- guards
FontLicense_id FontLicense id
TermsOfUse_id TermsOfUse id
-- indexes
CREATE  INDEX FontLicenseTermsOfUse_TermsOfUse_id_idx ON FontLicenseTermsOfUse ( TermsOfUse_id ASC ) ; 
