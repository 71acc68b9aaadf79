-- The catalogues the nurse's workspace orders from: views over the departments'
-- exam tables, so that the lists, the pickers and the request entry show and price
-- the very same examinations. Code, Description, Status ('A' active), Common ('Y'
-- among the common exams), the laboratory's sectioncode, and the rates by class.
create view Station..LaboratoryExams as
    select LabExamID as Code, LabExam as Description, LabSectionID as sectioncode, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoLabExam;
create view Station..XrayExams as
    select XrayExamID as Code, XrayExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoXrayExam;
create view Station..UltraExams as
    select UltraExamID as Code, UltraExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoUltraExam;
create view Station..PTExams as
    select PTExamID as Code, PTExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoPTExam;
create view Station..CTExams as
    select CTExamID as Code, CTExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoCTExam;
create view Station..RTSExams as
    select RTSExamID as Code, RTSExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoRTSExam;
create view Station..AudioExams as
    select AudioExamID as Code, AudioExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoAudioExam;
create view Station..HSExams as
    select HSExamID as Code, HSExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoHSExam;
create view Station..NuclearExams as
    select NuclearExamID as Code, NuclearExam as Description, Status, Common,
           RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH
    from Build_File..tbcoNuclearExam;
-- The departments offered under "Other Departments".
create view Station..OtherExams as
    select RevenueID, ItemName from Build_File..tbCoRevenueCode where ExamRequest = 'Y';
