-- A patient's address as every paper and window prints it: the house and street
-- and the barangay as typed, the town and province of the address code the
-- registration stored (the registration stores the code, never the town). A
-- master row whose code names no address keeps the town and province the
-- hospital's other programs wrote into it. Address is the parts that are there,
-- joined by ", ". One row per master row: join it from the master row (or read
-- it in a subquery), so that only the rows asked for are read.
create view Patient_Data..vwPatientAddress as
select m.HospNum, m.HouseStreet, m.Barangay, m.ZipCode,
       case when a.ZipCode is null then m.Town else trim(coalesce(a.Town, '')) end as Town,
       case when a.ZipCode is null then m.Province else coalesce(a.Province, '') end as Province,
       substr(coalesce(', ' || nullif(trim(m.HouseStreet), ''), '')
              || coalesce(', ' || nullif(trim(m.Barangay), ''), '')
              || coalesce(', ' || nullif(trim(case when a.ZipCode is null then m.Town else a.Town end), ''), '')
              || coalesce(', ' || nullif(trim(case when a.ZipCode is null then m.Province else a.Province end), ''), ''),
              3) as Address
from Patient_Data..tbMaster m
left join Build_File..tbCoAddress a on a.ZipCode = m.ZipCode;
