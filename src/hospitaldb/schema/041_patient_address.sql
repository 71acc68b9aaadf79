-- A patient's address as every paper and window prints it: the house and street
-- and the barangay as typed, the town and province of the address code the
-- registration stored (the registration stores the code, never the town). A
-- master row whose code names no address keeps the town and province the
-- hospital's other programs wrote into it. Address is the parts that are there,
-- joined by ", ".
create view Patient_Data..vwPatientAddress as
select x.HospNum, x.HouseStreet, x.Barangay, x.ZipCode, x.Town, x.Province,
       substr(coalesce(', ' || nullif(trim(x.HouseStreet), ''), '') || coalesce(', ' || nullif(trim(x.Barangay), ''), '')
              || coalesce(', ' || nullif(trim(x.Town), ''), '') || coalesce(', ' || nullif(trim(x.Province), ''), ''),
              3) as Address
from (select m.HospNum, m.HouseStreet, m.Barangay, m.ZipCode,
             case when a.ZipCode is null then m.Town else trim(coalesce(a.Town, '')) end as Town,
             case when a.ZipCode is null then m.Province else coalesce(a.Province, '') end as Province
      from Patient_Data..tbMaster m
      left join Build_File..tbCoAddress a on a.ZipCode = m.ZipCode) x;
