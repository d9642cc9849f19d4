-- Demo data: a small Taiwanese retail chain receiving goods on consignment.
--
-- Run after schema.sql over a UTF8 attachment (isql-fb -ch UTF8); every
-- text below is within Firebird's BIG_5 table. Dates are built from
-- CURRENT_DATE, so the demo bills always lie in the current and the
-- previous month whenever the database is created.
--
-- The settings of the demo host folder go with it: user A001, store 01,
-- stock location A01, department D01, TAX_IN 0.05, TOTAL_KIND 1,
-- bill number form 0 (YYYYMMDD followed by a four-digit sequence).
--
-- What to try:
--   P011 春風百貨批發 is stopped (state 'True'): choosing it is refused.
--   P001 closes its account on the 25th, P003 on the 20th, P009 on the
--   15th; P006 has a non-numeric closing day (taken as 31).
--   Products whose DEL_FLAG is 'True' are discontinued, IN_TAG '1' barred,
--   TAX_KIND '免稅' tax-exempt; FLAG '贈品' products are not in the picker.
--   Purchase orders PO<date><nnn>: 001, 006 and 008 open, 002 partly
--   received, 007 partly received and already named by a receipt bill,
--   005 received but for one gift (importable, yet not listed as open),
--   003 disabled, 004 fully received.
--   One previous-month bill is reconciled (PAYED_AMT and a PAY_SUB offset
--   row): it can neither be edited nor deleted without the password.
--   The cost closing date is the last day of the month before last.

-- ---------------------------------------------------------------------
-- Stock locations, staff, departments, projects
-- ---------------------------------------------------------------------

INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME, STORE_ID, ADDRESS, CHG_DATE, CHG_USER)
  VALUES ('A01', '總倉', '01', '台北市內湖區民權東路六段100號', '2023/01/05', 'A001');
INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME, STORE_ID, ADDRESS, CHG_DATE, CHG_USER)
  VALUES ('A02', '門市倉', '01', '台北市中山區南京東路二段50號', '2023/01/05', 'A001');
INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME, STORE_ID, ADDRESS, CHG_DATE, CHG_USER)
  VALUES ('B01', '板橋分店倉', '02', '新北市板橋區文化路一段20號', '2023/03/18', 'A001');
INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME, STORE_ID, ADDRESS, CHG_DATE, CHG_USER)
  VALUES ('R01', '退貨倉', '01', '台北市內湖區民權東路六段100號', '2023/06/30', 'A002');

INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME, STORE_ID, DEP_NO, TITLE, TEL, CHG_DATE, CHG_USER)
  VALUES ('A001', '王小明', '01', 'D01', '採購主任', '02-2799-1001', '2023/01/05', 'A001');
INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME, STORE_ID, DEP_NO, TITLE, TEL, CHG_DATE, CHG_USER)
  VALUES ('A002', '陳美玲', '01', 'D01', '採購專員', '02-2799-1002', '2023/01/05', 'A001');
INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME, STORE_ID, DEP_NO, TITLE, TEL, CHG_DATE, CHG_USER)
  VALUES ('A003', '林志豪', '01', 'D02', '倉管員', '02-2799-1003', '2023/02/11', 'A001');
INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME, STORE_ID, DEP_NO, TITLE, TEL, CHG_DATE, CHG_USER)
  VALUES ('B001', '張雅婷', '02', 'D02', '店長', '02-2960-2001', '2023/03/18', 'A001');
INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME, STORE_ID, DEP_NO, TITLE, TEL, CHG_DATE, CHG_USER)
  VALUES ('C001', '黃建國', '01', 'D03', '會計', '02-2799-1010', '2023/04/01', 'A001');

INSERT INTO ACC_DEPART (DEP_NO, DEP_NAME, DEP_ENAME) VALUES ('D01', '採購部', 'Purchasing');
INSERT INTO ACC_DEPART (DEP_NO, DEP_NAME, DEP_ENAME) VALUES ('D02', '門市營業部', 'Store Operations');
INSERT INTO ACC_DEPART (DEP_NO, DEP_NAME, DEP_ENAME) VALUES ('D03', '財務部', 'Finance');
INSERT INTO ACC_DEPART (DEP_NO, DEP_NAME, DEP_ENAME) VALUES ('D04', '物流中心', 'Logistics');

INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME, REMARK, CHG_DATE, CHG_USER)
  VALUES ('PJ2301', '板橋分店開幕', '開幕首批進貨', '2023/03/01', 'A001');
INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME, REMARK, CHG_DATE, CHG_USER)
  VALUES ('PJ2402', '年中慶促銷活動', '六月至七月', '2024/05/20', 'A002');
INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME, REMARK, CHG_DATE, CHG_USER)
  VALUES ('PJ2403', '中秋禮盒專案', '茶葉與禮盒', '2024/08/01', 'A001');
INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME, REMARK, CHG_DATE, CHG_USER)
  VALUES ('PJ2501', '春節年貨大街', NULL, '2025/01/02', 'A001');

INSERT INTO SYS_FORMDATA (Form_name, Form_caption, master_table)
  VALUES ('FormInStorage', '進貨作業', 'INSTORAGE_MASTER');
INSERT INTO SYS_FORMDATA (Form_name, Form_caption, master_table)
  VALUES ('FormBuyBill', '採購作業', 'BUYBILL_MASTER');
INSERT INTO SYS_FORMDATA (Form_name, Form_caption, master_table)
  VALUES ('FormPayBill', '付款沖帳作業', 'PAY_MASTER');

-- ---------------------------------------------------------------------
-- Providers: tax kind 0 added / 1 included / 2 free, price source 0..3
-- ---------------------------------------------------------------------

INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P001', '福源食品股份有限公司', '0', '0', 100, 'False', '25', 'P001',
    '福源食品', '28475612', '李福源', '李先生', '02-2345-6789', '02-2345-6790', '台北市大安區信義路四段88號', 'order@fuyuan.example.tw', '月結25日', '2023/01/10', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P002', '長青茶業行', '1', '1', 98, 'False', NULL, 'P002',
    '長青茶業', '53318420', '吳長青', '吳小姐', '049-2775-123', NULL, '南投縣鹿谷鄉中正路三段12號', NULL, '高山茶、烏龍茶', '2023/01/10', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P003', '清泉飲料股份有限公司', '0', '1', 100, 'False', '20', 'P003',
    '清泉飲料', '16090278', '周清泉', '周經理', '03-452-8800', '03-452-8801', '桃園市中壢區中華路二段300號', 'sales@qingquan.example.tw', NULL, '2023/01/12', 'A002');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P004', '大和糕餅有限公司', '0', '2', 95, 'False', '28', 'P004',
    '大和糕餅', '70553216', '陳大和', '陳先生', '04-2358-7766', '04-2358-7767', '台中市西屯區工業區一路60號', NULL, '現金折扣5%', '2023/02/01', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P005', '好味食品行', '1', '3', NULL, 'False', NULL, 'P001',
    '好味食品', '42196035', '許好味', '許太太', '06-220-3355', NULL, '台南市中西區民族路二段18號', NULL, '帳款併入福源食品', '2023/02/15', 'A002');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P006', '美佳文具有限公司', '0', '0', 100, 'False', '月底', NULL,
    '美佳文具', '89012347', '林美佳', '林小姐', '02-2221-4567', '02-2221-4568', '新北市中和區中山路二段120號', 'meijia@example.tw', NULL, '2023/03/01', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P007', '安康生活用品批發', '0', '3', 97, 'False', '10', 'P007',
    '安康生活', '24681357', '楊安康', '楊先生', '07-335-1200', '07-335-1201', '高雄市前鎮區中山二路200號', NULL, NULL, '2023/03/05', 'A002');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P008', '明山農產合作社', '2', '0', 100, 'False', NULL, 'P008',
    '明山農產', '91827364', '何明山', '何先生', '05-556-2233', NULL, '雲林縣西螺鎮延平路77號', NULL, '農產品免稅', '2023/04/01', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P009', '海洋水產行', '2', '1', 100, 'False', '15', 'P009',
    '海洋水產', '36925814', '蔡海洋', '蔡老闆', '02-2462-3456', NULL, '基隆市中正區正濱路30號', NULL, '每週二、五到貨', '2023/04/01', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P010', '潔美日用品有限公司', '1', '0', 100, 'False', '25', 'P010',
    '潔美日用品', '12457836', '鄭潔美', '鄭小姐', '03-355-6677', '03-355-6678', '桃園市桃園區大興西路一段9號', NULL, NULL, '2023/05/02', 'A002');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P011', '春風百貨批發', '0', '0', 100, 'True', '25', 'P011',
    '春風百貨', '65478912', '孫春風', '孫先生', '04-2222-8899', NULL, '台中市北區三民路三段5號', NULL, '已停止往來', '2023/05/10', 'A001');
INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC,
    PROVIDER_SNAME, UNI_NO, BOSS, CONTACT, TEL, FAX, ADDRESS, EMAIL, REMARK, CHG_DATE, CHG_USER)
  VALUES ('P012', '宏興紙業有限公司', '0', '2', 99, 'False', '5', 'P012',
    '宏興紙業', '80246813', '馬宏興', '馬先生', '037-661-234', NULL, '苗栗縣頭份市中華路500號', NULL, NULL, '2023/06/01', 'A002');

-- ---------------------------------------------------------------------
-- Products of the sample data files (data terminal, provider history)
-- ---------------------------------------------------------------------

INSERT INTO PRODUCT (PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, PROD_SNAME, UNITNAME,
    PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2, PACK2_BARCODE, PROVIDER_ID, PROVIDER_NAME, PUT_IT,
    IN_PACK, SAL_PACK, STOCK_QTY, PSALE_PRICE, SALE_PRICE, FIRST_COST, STD_COST, AVG_COST, MAVG_COST,
    IN_TAG, SAL_TAG, DEL_FLAG, FLAG, HI_ITEMID, MID_ITEMID, PD_ITEMID, PD_ITEMNAME, PD_CLASSID, PD_CLASSNAME,
    CR_DATE, SAFE_DAY, SAFE_QTY, BEFORE_QTY, NOW_QTY, ABC, PT_CLASS, BILL_CLASS, CHG_DATE, CHG_USER,
    VIP_PRICE, P_PRICE, CR_PRICE, U_DIS, FREE_TAX, TAX_KIND, prn_code_yn)
  VALUES ('W0600', 'P003-600', '4710088412345', '礦泉水', '600ml', '礦泉水600', '瓶',
    24, '箱', '4710088412352', 40, '板', '14710088412359', 'P003', '清泉飲料股份有限公司', 'A-01-01',
    '箱', '瓶', 'True', 19, 20, 9, 9, 9.2, 9.1,
    '0', '0', 'False', '商品', '1', '11', '01', '飲料', '1', '常溫',
    '2023/01/12', 3, 240, 480, 1200, 'A', '1', '1', '2023/01/12', 'A002',
    18, 12, 20, 100, 0, '應稅', 'Y');
INSERT INTO PRODUCT (PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, PROD_SNAME, UNITNAME,
    PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2, PACK2_BARCODE, PROVIDER_ID, PROVIDER_NAME, PUT_IT,
    IN_PACK, SAL_PACK, STOCK_QTY, PSALE_PRICE, SALE_PRICE, FIRST_COST, STD_COST, AVG_COST, MAVG_COST,
    IN_TAG, SAL_TAG, DEL_FLAG, FLAG, HI_ITEMID, MID_ITEMID, PD_ITEMID, PD_ITEMNAME, PD_CLASSID, PD_CLASSNAME,
    CR_DATE, SAFE_DAY, SAFE_QTY, BEFORE_QTY, NOW_QTY, ABC, PT_CLASS, BILL_CLASS, CHG_DATE, CHG_USER,
    VIP_PRICE, P_PRICE, CR_PRICE, U_DIS, FREE_TAX, TAX_KIND, prn_code_yn)
  VALUES ('A1001', 'P002-101', '4712000010016', '高山茶', '散裝', '高山茶散裝', '公斤',
    10, '袋', NULL, NULL, NULL, NULL, 'P002', '長青茶業行', 'C-02-03',
    '公斤', '公斤', 'True', 1500, 1600, 950, 980, 965, 970,
    '0', '0', 'False', '商品', '1', '15', '05', '茶葉', '2', '乾貨',
    '2023/01/10', 14, 20, 30, 42.5, 'A', '2', '1', '2023/01/10', 'A001',
    1450, 1150, 1600, 100, 0, '應稅', 'N');
INSERT INTO PRODUCT (PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, PROD_SNAME, UNITNAME,
    PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2, PACK2_BARCODE, PROVIDER_ID, PROVIDER_NAME, PUT_IT,
    IN_PACK, SAL_PACK, STOCK_QTY, PSALE_PRICE, SALE_PRICE, FIRST_COST, STD_COST, AVG_COST, MAVG_COST,
    IN_TAG, SAL_TAG, DEL_FLAG, FLAG, HI_ITEMID, MID_ITEMID, PD_ITEMID, PD_ITEMNAME, PD_CLASSID, PD_CLASSNAME,
    CR_DATE, SAFE_DAY, SAFE_QTY, BEFORE_QTY, NOW_QTY, ABC, PT_CLASS, BILL_CLASS, CHG_DATE, CHG_USER,
    VIP_PRICE, P_PRICE, CR_PRICE, U_DIS, FREE_TAX, TAX_KIND, prn_code_yn)
  VALUES ('A2002', 'P002-202', '4712000020022', '烏龍茶禮盒', '150g x 2罐', '烏龍禮盒', '盒',
    6, '箱', '14712000020029', NULL, NULL, NULL, 'P002', '長青茶業行', 'C-02-05',
    '箱', '盒', 'True', 1180, 1280, 720, 750, 742, 745,
    '0', '0', 'False', '商品', '1', '15', '05', '茶葉', '3', '禮盒',
    '2023/08/01', 14, 12, 24, 36, 'A', '2', '1', '2024/08/01', 'A001',
    1150, 880, 1280, 95, 0, '應稅', 'Y');

-- ---------------------------------------------------------------------
-- Generated products: five categories, names from word lists
-- ---------------------------------------------------------------------

SET TERM ^ ;

EXECUTE BLOCK
AS
  -- EAN-13 / ITF-14 check digit appended to the digits given.
  DECLARE FUNCTION GS1(S VARCHAR(20)) RETURNS VARCHAR(20)
  AS
    DECLARE I INTEGER = 1;
    DECLARE N INTEGER;
    DECLARE T INTEGER = 0;
  BEGIN
    N = CHAR_LENGTH(S);
    WHILE (I <= N) DO
    BEGIN
      T = T + CAST(SUBSTRING(S FROM N - I + 1 FOR 1) AS INTEGER) * IIF(MOD(I, 2) = 1, 3, 1);
      I = I + 1;
    END
    RETURN S || MOD(10 - MOD(T, 10), 10);
  END
  DECLARE I INTEGER = 0;
  DECLARE CAT INTEGER;
  DECLARE ITEM INTEGER;
  DECLARE BRAND INTEGER;
  DECLARE SIZE_NO INTEGER;
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_ID2 VARCHAR(20);
  DECLARE BARCODE VARCHAR(20);
  DECLARE PACK1_BARCODE VARCHAR(20);
  DECLARE PACK2_BARCODE VARCHAR(20);
  DECLARE BRAND_NAME VARCHAR(10);
  DECLARE ITEM_NAME VARCHAR(20);
  DECLARE SCALE VARCHAR(30);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE PACK1 VARCHAR(10);
  DECLARE PACK1_QTY DOUBLE PRECISION;
  DECLARE PACK2 VARCHAR(10);
  DECLARE PACK2_QTY DOUBLE PRECISION;
  DECLARE PD_ITEMID VARCHAR(10);
  DECLARE PD_ITEMNAME VARCHAR(20);
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE COST DOUBLE PRECISION;
  DECLARE PRICE DOUBLE PRECISION;
  DECLARE TAX_KIND VARCHAR(10);
  DECLARE NOW_QTY DOUBLE PRECISION;
  DECLARE CR_DATE VARCHAR(10);
BEGIN
  WHILE (I < 300) DO
  BEGIN
    CAT = MOD(I, 5);
    ITEM = MOD(I / 5, 10);
    BRAND = MOD(I / 50, 4);
    SIZE_NO = I / 200;

    IF (CAT = 0) THEN
    BEGIN
      PD_ITEMID = '01'; PD_ITEMNAME = '飲料';
      BRAND_NAME = DECODE(BRAND, 0, '清泉', 1, '福源', 2, '山嵐', '金鼎');
      ITEM_NAME = DECODE(ITEM, 0, '無糖綠茶', 1, '錫蘭紅茶', 2, '凍頂烏龍茶', 3, '香濃奶茶', 4, '鹼性離子水',
                  5, '柳橙汁', 6, '蘋果汁', 7, '黑咖啡', 8, '無糖豆漿', '運動飲料');
      SCALE = DECODE(SIZE_NO, 0, '600ml', '1250ml');
      UNITNAME = '瓶'; PACK1 = '手'; PACK1_QTY = 6; PACK2 = '箱'; PACK2_QTY = 4;
      COST = 11 + MOD(I * 7, 25);
      PROVIDER_ID = IIF(MOD(ITEM, 2) = 0, 'P003', 'P001');
    END
    ELSE IF (CAT = 1) THEN
    BEGIN
      PD_ITEMID = '02'; PD_ITEMNAME = '零食';
      BRAND_NAME = DECODE(BRAND, 0, '大和', 1, '好味', 2, '喜樂', '福源');
      ITEM_NAME = DECODE(ITEM, 0, '洋芋片', 1, '奶油餅乾', 2, '蘇打餅', 3, '牛奶巧克力', 4, '牛肉乾',
                  5, '蒜味花生', 6, '海苔片', 7, '米果', 8, '水果軟糖', '蛋捲');
      SCALE = DECODE(SIZE_NO, 0, '80g', '200g');
      UNITNAME = '包'; PACK1 = '盒'; PACK1_QTY = 12; PACK2 = '箱'; PACK2_QTY = 6;
      COST = 18 + MOD(I * 11, 60);
      PROVIDER_ID = DECODE(MOD(ITEM, 3), 0, 'P004', 1, 'P005', 'P001');
    END
    ELSE IF (CAT = 2) THEN
    BEGIN
      PD_ITEMID = '03'; PD_ITEMNAME = '日用品';
      BRAND_NAME = DECODE(BRAND, 0, '潔美', 1, '安康', 2, '春風', '宏興');
      ITEM_NAME = DECODE(ITEM, 0, '濃縮洗衣精', 1, '洗碗精', 2, '抽取式衛生紙', 3, '牙膏', 4, '軟毛牙刷',
                  5, '洗髮乳', 6, '沐浴乳', 7, '垃圾袋', 8, '盒裝面紙', '廚房紙巾');
      SCALE = DECODE(SIZE_NO, 0, '標準裝', '家庭號');
      UNITNAME = DECODE(ITEM, 2, '串', 8, '盒', 9, '串', 4, '支', 7, '包', '瓶');
      PACK1 = '打'; PACK1_QTY = 12; PACK2 = '箱'; PACK2_QTY = 4;
      COST = 35 + MOD(I * 13, 160);
      PROVIDER_ID = DECODE(MOD(ITEM, 3), 0, 'P010', 1, 'P007', 'P011');
      IF (ITEM = 2 OR ITEM = 9) THEN PROVIDER_ID = 'P012';
    END
    ELSE IF (CAT = 3) THEN
    BEGIN
      PD_ITEMID = '04'; PD_ITEMNAME = '文具';
      BRAND_NAME = DECODE(BRAND, 0, '美佳', 1, '文采', 2, '書香', '美佳');
      ITEM_NAME = DECODE(ITEM, 0, '中性原子筆', 1, '自動鉛筆', 2, '筆記本', 3, '塑膠擦', 4, '口紅膠',
                  5, '安全剪刀', 6, '便利貼', 7, '資料夾', 8, '修正帶', '直尺');
      SCALE = DECODE(SIZE_NO, 0, '黑色', '藍色');
      UNITNAME = DECODE(ITEM, 2, '本', 6, '本', 7, '個', 3, '個', 4, '條', 8, '個', 5, '把', '支');
      PACK1 = '盒'; PACK1_QTY = 10; PACK2 = '箱'; PACK2_QTY = 20;
      COST = 5 + MOD(I * 3, 45);
      PROVIDER_ID = IIF(ITEM = 2 OR ITEM = 6, 'P012', 'P006');
    END
    ELSE
    BEGIN
      PD_ITEMID = '06'; PD_ITEMNAME = '生鮮農產';
      BRAND_NAME = DECODE(BRAND, 0, '明山', 1, '海洋', 2, '田園', '鮮採');
      ITEM_NAME = DECODE(ITEM, 0, '高麗菜', 1, '台梗米', 2, '洗選蛋', 3, '香蕉', 4, '地瓜',
                  5, '白鯧魚', 6, '白蝦', 7, '鮮香菇', 8, '空心菜', '土雞蛋');
      SCALE = DECODE(SIZE_NO, 0, '產地直送', '精選');
      UNITNAME = DECODE(ITEM, 2, '盒', 9, '盒', 1, '包', '公斤');
      PACK1 = '箱'; PACK1_QTY = 10; PACK2 = NULL; PACK2_QTY = NULL;
      COST = 25 + MOD(I * 17, 140);
      PROVIDER_ID = IIF(ITEM = 5 OR ITEM = 6, 'P009', 'P008');
      -- Eggs also come with the grocery deliveries of a taxed provider.
      IF (ITEM = 2) THEN PROVIDER_ID = 'P001';
    END

    PROD_ID = DECODE(CAT, 0, 'D', 1, 'S', 2, 'H', 3, 'W', 'F') || LPAD(1001 + I, 4, '0');
    PROD_ID2 = IIF(MOD(I, 3) = 0, PROVIDER_ID || '-' || LPAD(I, 3, '0'), NULL);
    BARCODE = GS1('47120' || SUBSTRING(PROVIDER_ID FROM 3 FOR 2) || LPAD(I, 5, '0'));
    PACK1_BARCODE = IIF(MOD(I, 3) <> 2, GS1('1' || SUBSTRING(BARCODE FROM 1 FOR 12)), NULL);
    PACK2_BARCODE = IIF(MOD(I, 3) = 0 AND PACK2 IS NOT NULL, GS1('2' || SUBSTRING(BARCODE FROM 1 FOR 12)), NULL);
    PRICE = ROUND(COST * 1.35, 0);
    TAX_KIND = IIF(CAT = 4, '免稅', '應稅');
    NOW_QTY = MOD(I * 37, 400);
    CR_DATE = REPLACE(CAST(DATEADD(-(400 + I) DAY TO CURRENT_DATE) AS VARCHAR(10)), '-', '/');

    INSERT INTO PRODUCT (PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, PROD_SNAME, UNITNAME,
        PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2, PACK2_BARCODE, PROVIDER_ID, PROVIDER_NAME, PUT_IT,
        IN_PACK, SAL_PACK, STOCK_QTY, PSALE_PRICE, SALE_PRICE, FIRST_COST, STD_COST, AVG_COST, MAVG_COST,
        IN_TAG, SAL_TAG, DEL_FLAG, FLAG, HI_ITEMID, MID_ITEMID, PD_ITEMID, PD_ITEMNAME, PD_CLASSID, PD_CLASSNAME,
        CR_DATE, PHOTO_PATH, DESCRIPTION, SAFE_DAY, SAFE_QTY, BEFORE_QTY, NOW_QTY, NEAR_INDATE, NEAR_SALDATE,
        ABC, PT_CLASS, BILL_CLASS, MAKE_POINT, CHG_DATE, CHG_USER,
        VIP_PRICE, P_PRICE, CR_PRICE, U_DIS, FREE_TAX, TAX_KIND, prn_code_yn, P_LTCOST, CHG_TIME)
      VALUES (:PROD_ID, :PROD_ID2, :BARCODE, :BRAND_NAME || :ITEM_NAME, :SCALE, :ITEM_NAME, :UNITNAME,
        :PACK1_QTY, :PACK1, :PACK1_BARCODE, :PACK2_QTY, :PACK2, :PACK2_BARCODE, :PROVIDER_ID,
        (SELECT PROVIDER_NAME FROM PROVIDER WHERE PROVIDER_ID = :PROVIDER_ID),
        DECODE(:CAT, 0, 'A-', 1, 'B-', 2, 'C-', 3, 'D-', 'E-') || LPAD(MOD(:I, 40) + 1, 2, '0'),
        IIF(MOD(:I, 4) = 0, :UNITNAME, :PACK1), :UNITNAME, 'True',
        ROUND(:PRICE * 0.95, 0), :PRICE, :COST, :COST, ROUND(:COST * (0.97 + MOD(:I, 6) * 0.01), 2),
        ROUND(:COST * (0.98 + MOD(:I, 4) * 0.01), 2),
        IIF(MOD(:I, 41) = 17, '1', '0'), '0', -- Unpadded: IIF of two texts of different lengths would give CHAR(5), 'True '.
        IIF(MOD(:I, 37) = 11, CAST('True' AS VARCHAR(5)), CAST('False' AS VARCHAR(5))),
        IIF(MOD(:I, 29) = 28, '贈品', '商品'),
        '1', '1' || SUBSTRING(:PD_ITEMID FROM 2 FOR 1), :PD_ITEMID, :PD_ITEMNAME,
        IIF(:CAT = 4, '2', '1'), IIF(:CAT = 4, '冷藏', '常溫'),
        :CR_DATE, 'images\' || :PROD_ID || '.jpg', :BRAND_NAME || :ITEM_NAME || ' ' || :SCALE,
        IIF(:CAT = 4, 1, 7), ROUND(:NOW_QTY / 4, 0), ROUND(:NOW_QTY / 2, 0), :NOW_QTY, NULL, NULL,
        DECODE(MOD(:I, 3), 0, 'A', 1, 'B', 'C'), '1', '1', NULL, :CR_DATE, 'A001',
        ROUND(:PRICE * 0.9, 0), ROUND(:COST * 1.15, 0), :PRICE,
        DECODE(MOD(:I, 13), 5, NULL, 7, 95, 100), IIF(:CAT = 4, :COST, 0), :TAX_KIND,
        IIF(MOD(:I, 3) = 1, 'N', 'Y'), NULL, NULL);
    I = I + 1;
  END
END^

-- Sales packages: six-packs and gift sets with their own in-store barcodes.
EXECUTE BLOCK
AS
  DECLARE FUNCTION GS1(S VARCHAR(20)) RETURNS VARCHAR(20)
  AS
    DECLARE I INTEGER = 1;
    DECLARE N INTEGER;
    DECLARE T INTEGER = 0;
  BEGIN
    N = CHAR_LENGTH(S);
    WHILE (I <= N) DO
    BEGIN
      T = T + CAST(SUBSTRING(S FROM N - I + 1 FOR 1) AS INTEGER) * IIF(MOD(I, 2) = 1, 3, 1);
      I = I + 1;
    END
    RETURN S || MOD(10 - MOD(T, 10), 10);
  END
  DECLARE N INTEGER = 0;
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_SNAME VARCHAR(20);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE STD_COST DOUBLE PRECISION;
  DECLARE SALE_PRICE DOUBLE PRECISION;
  DECLARE VIP_PRICE DOUBLE PRECISION;
  DECLARE PACK_QTY DOUBLE PRECISION;
  DECLARE CHG_DATE VARCHAR(10);
BEGIN
  CHG_DATE = REPLACE(CAST(DATEADD(-90 DAY TO CURRENT_DATE) AS VARCHAR(10)), '-', '/');
  FOR SELECT PROD_ID, PROD_SNAME, UNITNAME, STD_COST, SALE_PRICE, VIP_PRICE
      FROM PRODUCT
      WHERE PD_ITEMID IN ('01', '02', '03') AND FLAG = '商品' AND MOD(CAST(SUBSTRING(PROD_ID FROM 2 FOR 4) AS INTEGER), 4) = 1
      ORDER BY PROD_ID
      INTO :PROD_ID, :PROD_SNAME, :UNITNAME, :STD_COST, :SALE_PRICE, :VIP_PRICE
  DO
  BEGIN
    N = N + 1;
    PACK_QTY = IIF(MOD(N, 3) = 0, 3, 6);
    INSERT INTO PROD_SALE (PROD_ID, SAL_BARCODE, SAL_NAME, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST, VIP_PRICE, CHG_DATE)
      VALUES (:PROD_ID, GS1('2900' || LPAD(:N, 8, '0')),
        SUBSTRING(:PROD_SNAME FROM 1 FOR 6) || CAST(:PACK_QTY AS INTEGER) || '入組',
        :PACK_QTY, '組', ROUND(:SALE_PRICE * :PACK_QTY * 0.9, 0), :STD_COST * :PACK_QTY,
        ROUND(:VIP_PRICE * :PACK_QTY * 0.9, 0), :CHG_DATE);
  END
  INSERT INTO PROD_SALE (PROD_ID, SAL_BARCODE, SAL_NAME, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST, VIP_PRICE, CHG_DATE)
    VALUES ('W0600', '2900000999996', '礦泉水12入', 12, '組', 210, 108, 200, :CHG_DATE);
  INSERT INTO PROD_SALE (PROD_ID, SAL_BARCODE, SAL_NAME, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST, VIP_PRICE, CHG_DATE)
    VALUES ('A2002', '2900000999989', '烏龍禮盒雙盒組', 2, '組', 2450, 1500, 2300, :CHG_DATE);
END^

-- ---------------------------------------------------------------------
-- Stock per location, sales for the quantity hint, ordinary receipts
-- ---------------------------------------------------------------------

EXECUTE BLOCK
AS
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_NAME VARCHAR(50);
  DECLARE PROD_BARCODE VARCHAR(20);
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE NOW_QTY DOUBLE PRECISION;
  DECLARE STD_COST DOUBLE PRECISION;
  DECLARE SALE_PRICE DOUBLE PRECISION;
  DECLARE N INTEGER = 0;
  DECLARE K INTEGER;
  DECLARE D DATE;
  DECLARE DT VARCHAR(10);
  DECLARE Q DOUBLE PRECISION;
  DECLARE BILL_ID VARCHAR(20);
BEGIN
  FOR SELECT PROD_ID, PROD_NAME, PROD_BARCODE, PROVIDER_ID, UNITNAME, COALESCE(NOW_QTY, 0), STD_COST, SALE_PRICE
      FROM PRODUCT ORDER BY PROD_ID
      INTO :PROD_ID, :PROD_NAME, :PROD_BARCODE, :PROVIDER_ID, :UNITNAME, :NOW_QTY, :STD_COST, :SALE_PRICE
  DO
  BEGIN
    N = N + 1;
    -- Most stock in the warehouse, the rest in the shop.
    INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, CHG_DATE)
      VALUES (:PROD_ID, 'A01', ROUND(:NOW_QTY * 0.7, 0), REPLACE(CAST(CURRENT_DATE AS VARCHAR(10)), '-', '/'));
    INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, CHG_DATE)
      VALUES (:PROD_ID, 'A02', :NOW_QTY - ROUND(:NOW_QTY * 0.7, 0), REPLACE(CAST(CURRENT_DATE AS VARCHAR(10)), '-', '/'));
    IF (MOD(N, 5) = 0) THEN
      INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, CHG_DATE)
        VALUES (:PROD_ID, 'B01', MOD(:N, 30), REPLACE(CAST(CURRENT_DATE AS VARCHAR(10)), '-', '/'));

    -- Shop and back-office sales over the last three months.
    IF (MOD(N, 2) = 0) THEN
    BEGIN
      K = 0;
      WHILE (K < 6) DO
      BEGIN
        D = DATEADD(-(5 + K * 13 + MOD(N, 9)) DAY TO CURRENT_DATE);
        DT = REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
        Q = 1 + MOD(N * (K + 3), 12);
        INSERT INTO POS_SUB (MASTERBILLID, STORE_ID, PROD_ID, SAL_QTY, SAL_PRICE, SAL_DATE)
          VALUES ('POS' || REPLACE(:DT, '/', '') || LPAD(:N, 4, '0'), '01', :PROD_ID, :Q, :SALE_PRICE, :DT);
        IF (MOD(K, 2) = 0) THEN
          INSERT INTO SAL_SUB (MASTERBILLID, KEYINTIME, PROD_ID, QTY, V_PRICE, AMT, BILL_DATE)
            VALUES ('SA' || REPLACE(:DT, '/', '') || LPAD(:N, 4, '0'),
              SUBSTRING(REPLACE(:DT, '/', '') FROM 3 FOR 6) || '-100000 ' || LPAD(:K, 3, '0'),
              :PROD_ID, :Q * 2, ROUND(:SALE_PRICE * 0.92, 0), :Q * 2 * ROUND(:SALE_PRICE * 0.92, 0), :DT);
        K = K + 1;
      END
    END

    -- Ordinary (non-consignment) receipts: recent ones and the archive.
    IF (MOD(N, 3) = 0) THEN
    BEGIN
      K = 0;
      WHILE (K < 3) DO
      BEGIN
        D = DATEADD(-(20 + K * 45 + MOD(N, 7)) DAY TO CURRENT_DATE);
        DT = REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
        BILL_ID = REPLACE(DT, '/', '') || LPAD(9000 + MOD(N, 900), 4, '0');
        Q = 12 * (1 + MOD(N + K, 4));
        INSERT INTO INSTORAGE_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, FLAG, PROVIDER_ID, TEMPPRODID, PROD_ID,
            PROD_BARCODE, PROD_NAME, V_QTY, V_UNIT, B_PRICE, V_PRICE, AMT, QTY, GIVE_QTY, STD_COST, STOCK_ID, REMARK)
          VALUES (:BILL_ID, SUBSTRING(:BILL_ID FROM 3 FOR 6) || '-0900' || LPAD(:K, 2, '0') || ' ' || LPAD(:N, 3, '0'),
            :DT, '進貨', :PROVIDER_ID, IIF(MOD(:K, 2) = 0, :PROD_ID, :PROD_BARCODE), :PROD_ID,
            :PROD_BARCODE, :PROD_NAME, :Q, :UNITNAME, ROUND(:STD_COST * (1.02 - :K * 0.01), 2),
            ROUND(:STD_COST * (1.02 - :K * 0.01), 2), ROUND(:Q * :STD_COST * (1.02 - :K * 0.01), 0),
            :Q, IIF(:K = 1, 1, 0), ROUND(:STD_COST * (1.02 - :K * 0.01), 2), 'A01', NULL);
        D = DATEADD(-1 YEAR TO D);
        DT = REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
        BILL_ID = REPLACE(DT, '/', '') || LPAD(9000 + MOD(N, 900), 4, '0');
        INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, FLAG, PROVIDER_ID, TEMPPRODID, PROD_ID,
            PROD_BARCODE, PROD_NAME, V_QTY, V_UNIT, B_PRICE, V_PRICE, AMT, QTY, GIVE_QTY, STD_COST, STOCK_ID, REMARK)
          VALUES (:BILL_ID, SUBSTRING(:BILL_ID FROM 3 FOR 6) || '-0900' || LPAD(:K, 2, '0') || ' ' || LPAD(:N, 3, '0'),
            :DT, IIF(:K = 2, '退貨', '進貨'), :PROVIDER_ID, :PROD_ID, :PROD_ID,
            :PROD_BARCODE, :PROD_NAME, :Q, :UNITNAME, ROUND(:STD_COST * 0.96, 2), ROUND(:STD_COST * 0.96, 2),
            ROUND(:Q * :STD_COST * 0.96, 0), :Q, 0, ROUND(:STD_COST * 0.96, 2), 'A01', '舊年度');
        K = K + 1;
      END
    END
  END
END^

-- ---------------------------------------------------------------------
-- Price sources: purchase history, quotations, promotions
-- ---------------------------------------------------------------------

EXECUTE BLOCK
AS
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_NAME VARCHAR(50);
  DECLARE PROD_BARCODE VARCHAR(20);
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE STD_COST DOUBLE PRECISION;
  DECLARE SALE_PRICE DOUBLE PRECISION;
  DECLARE N INTEGER = 0;
  DECLARE TODAY DATE;
  DECLARE MONTH_START DATE;
  DECLARE MONTH_END DATE;
  DECLARE PREV_START DATE;
  DECLARE P_IN INTEGER = 0;
  DECLARE P_Q INTEGER = 0;
  DECLARE P_PS INTEGER = 0;
BEGIN
  TODAY = CURRENT_DATE;
  MONTH_START = DATEADD(1 - EXTRACT(DAY FROM TODAY) DAY TO TODAY);
  MONTH_END = DATEADD(-1 DAY TO DATEADD(1 MONTH TO MONTH_START));
  PREV_START = DATEADD(-1 MONTH TO MONTH_START);

  -- Purchase promotions: one running this month for P001 and P003, one
  -- that ended last month for P004.
  INSERT INTO INPROMOTION_MASTER (MASTERBILLID, PROVIDER_ID, INI_DATE, END_DATE, REMARK, CHG_DATE, CHG_USER)
    VALUES ('IP' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01', 'P001',
      REPLACE(CAST(:MONTH_START AS VARCHAR(10)), '-', '/'), REPLACE(CAST(:MONTH_END AS VARCHAR(10)), '-', '/'),
      '本月進貨特惠', REPLACE(CAST(:PREV_START AS VARCHAR(10)), '-', '/'), 'A001');
  INSERT INTO INPROMOTION_MASTER (MASTERBILLID, PROVIDER_ID, INI_DATE, END_DATE, REMARK, CHG_DATE, CHG_USER)
    VALUES ('IP' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '02', 'P003',
      REPLACE(CAST(DATEADD(-10 DAY TO :MONTH_START) AS VARCHAR(10)), '-', '/'),
      REPLACE(CAST(DATEADD(14 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'),
      '夏季飲料買十送一', REPLACE(CAST(:PREV_START AS VARCHAR(10)), '-', '/'), 'A002');
  INSERT INTO INPROMOTION_MASTER (MASTERBILLID, PROVIDER_ID, INI_DATE, END_DATE, REMARK, CHG_DATE, CHG_USER)
    VALUES ('IP' || REPLACE(SUBSTRING(CAST(:PREV_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01', 'P004',
      REPLACE(CAST(DATEADD(-1 MONTH TO :PREV_START) AS VARCHAR(10)), '-', '/'),
      REPLACE(CAST(DATEADD(-1 DAY TO :PREV_START) AS VARCHAR(10)), '-', '/'),
      '已結束的餅乾促銷', REPLACE(CAST(DATEADD(-1 MONTH TO :PREV_START) AS VARCHAR(10)), '-', '/'), 'A001');

  -- Sales promotion of this month.
  INSERT INTO psale_master (masterbillid, Pini_date, Pend_date, REMARK, CHG_DATE, CHG_USER)
    VALUES ('PS' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
      REPLACE(CAST(:MONTH_START AS VARCHAR(10)), '-', '/'), REPLACE(CAST(:MONTH_END AS VARCHAR(10)), '-', '/'),
      '週年慶門市特價', REPLACE(CAST(:PREV_START AS VARCHAR(10)), '-', '/'), 'A002');
  INSERT INTO psale_master (masterbillid, Pini_date, Pend_date, REMARK, CHG_DATE, CHG_USER)
    VALUES ('PS' || REPLACE(SUBSTRING(CAST(:PREV_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
      REPLACE(CAST(:PREV_START AS VARCHAR(10)), '-', '/'),
      REPLACE(CAST(DATEADD(-1 DAY TO :MONTH_START) AS VARCHAR(10)), '-', '/'),
      '上月門市特價', REPLACE(CAST(DATEADD(-1 MONTH TO :PREV_START) AS VARCHAR(10)), '-', '/'), 'A002');

  FOR SELECT PROD_ID, PROD_NAME, PROD_BARCODE, PROVIDER_ID, UNITNAME, STD_COST, SALE_PRICE
      FROM PRODUCT WHERE FLAG = '商品' AND DEL_FLAG = 'False' ORDER BY PROD_ID
      INTO :PROD_ID, :PROD_NAME, :PROD_BARCODE, :PROVIDER_ID, :UNITNAME, :STD_COST, :SALE_PRICE
  DO
  BEGIN
    N = N + 1;
    -- Purchase history for two products in three, keyed by product id
    -- and, for some, also by the barcode a clerk scans.
    IF (MOD(N, 3) <> 0) THEN
    BEGIN
      INSERT INTO STORY_IN (PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY)
        VALUES (:PROVIDER_ID, :PROD_ID, :PROD_ID, :PROD_NAME, :UNITNAME, ROUND(:STD_COST * 0.96, 2),
          REPLACE(CAST(DATEADD(-(30 + MOD(:N, 60)) DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), 24);
      IF (MOD(N, 4) = 1) THEN
        INSERT INTO STORY_IN (PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY)
          VALUES (:PROVIDER_ID, :PROD_BARCODE, :PROD_ID, :PROD_NAME, :UNITNAME, ROUND(:STD_COST * 0.97, 2),
            REPLACE(CAST(DATEADD(-(30 + MOD(:N, 60)) DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), 24);
    END

    -- Quotations: an old one, a newer one and one not yet valid.
    IF (MOD(N, 5) = 2 AND P_Q < 30) THEN
    BEGIN
      P_Q = P_Q + 1;
      INSERT INTO QUOT_SUB (MASTERBILLID, PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, in_price, sal_price, INI_DATE, REMARK)
        VALUES ('QT' || :PROVIDER_ID || '01', :PROVIDER_ID, :PROD_ID, :PROD_ID, :PROD_NAME,
          ROUND(:STD_COST * 1.02, 2), :SALE_PRICE,
          REPLACE(CAST(DATEADD(-120 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), '年度報價');
      INSERT INTO QUOT_SUB (MASTERBILLID, PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, in_price, sal_price, INI_DATE, REMARK)
        VALUES ('QT' || :PROVIDER_ID || '02', :PROVIDER_ID, :PROD_ID, :PROD_ID, :PROD_NAME,
          ROUND(:STD_COST * 0.98, 2), ROUND(:SALE_PRICE * 1.05, 0),
          REPLACE(CAST(DATEADD(-45 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), '調價通知');
      INSERT INTO QUOT_SUB (MASTERBILLID, PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, in_price, sal_price, INI_DATE, REMARK)
        VALUES ('QT' || :PROVIDER_ID || '03', :PROVIDER_ID, :PROD_ID, :PROD_ID, :PROD_NAME,
          ROUND(:STD_COST * 1.08, 2), ROUND(:SALE_PRICE * 1.1, 0),
          REPLACE(CAST(DATEADD(30 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), '下月起適用');
    END

    -- Purchase promotions: price ("0") for P001, quantity ("1") for P003.
    IF (PROVIDER_ID = 'P001' AND MOD(N, 2) = 0 AND P_IN < 6) THEN
    BEGIN
      P_IN = P_IN + 1;
      INSERT INTO INPROMOTION_SUB (MASTERBILLID, TEMPPRODID, PROD_ID, PROD_NAME, SP_COST, PSALE_FLAG, PSALE_PRICE, G_PROD_ID, G_QTY, N_QTY)
        VALUES ('IP' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
          :PROD_ID, :PROD_ID, :PROD_NAME, ROUND(:STD_COST * 0.9, 2), '0特價', ROUND(:SALE_PRICE * 0.9, 0), NULL, 0, 0);
    END
    IF (PROVIDER_ID = 'P003' AND MOD(N, 2) = 1 AND P_IN < 12) THEN
    BEGIN
      P_IN = P_IN + 1;
      INSERT INTO INPROMOTION_SUB (MASTERBILLID, TEMPPRODID, PROD_ID, PROD_NAME, SP_COST, PSALE_FLAG, PSALE_PRICE, G_PROD_ID, G_QTY, N_QTY)
        VALUES ('IP' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '02',
          :PROD_ID, :PROD_ID, :PROD_NAME, :STD_COST, '1買十送一', :SALE_PRICE, :PROD_ID, 1, 10);
    END
    IF (PROVIDER_ID = 'P004' AND MOD(N, 3) = 0) THEN
      INSERT INTO INPROMOTION_SUB (MASTERBILLID, TEMPPRODID, PROD_ID, PROD_NAME, SP_COST, PSALE_FLAG, PSALE_PRICE, G_PROD_ID, G_QTY, N_QTY)
        VALUES ('IP' || REPLACE(SUBSTRING(CAST(:PREV_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
          :PROD_ID, :PROD_ID, :PROD_NAME, ROUND(:STD_COST * 0.85, 2), '0', ROUND(:SALE_PRICE * 0.85, 0), NULL, 0, 0);

    -- Sales promotions on products of providers without a purchase
    -- promotion; one line without a new cost.
    IF ((PROVIDER_ID = 'P007' OR PROVIDER_ID = 'P010' OR PROVIDER_ID = 'P006') AND MOD(N, 2) = 0 AND P_PS < 15) THEN
    BEGIN
      P_PS = P_PS + 1;
      INSERT INTO psale_sub (masterbillid, tempprodid, prod_id, PROD_NAME, psale_price, vnew_cost)
        VALUES ('PS' || REPLACE(SUBSTRING(CAST(:MONTH_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
          :PROD_ID, :PROD_ID, :PROD_NAME, ROUND(:SALE_PRICE * 0.85, 0),
          IIF(:P_PS = 3, NULL, ROUND(:STD_COST * 0.92, 2)));
      INSERT INTO psale_sub (masterbillid, tempprodid, prod_id, PROD_NAME, psale_price, vnew_cost)
        VALUES ('PS' || REPLACE(SUBSTRING(CAST(:PREV_START AS VARCHAR(10)) FROM 1 FOR 7), '-', '') || '01',
          :PROD_ID, :PROD_ID, :PROD_NAME, ROUND(:SALE_PRICE * 0.9, 0), ROUND(:STD_COST * 0.95, 2));
    END
  END

  -- History of the provider-history sample file.
  INSERT INTO STORY_IN (PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY)
    VALUES ('P003', '4710088412345', 'W0600', '礦泉水', '瓶', 8.8,
      REPLACE(CAST(DATEADD(-40 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), 480);
  INSERT INTO STORY_IN (PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY)
    VALUES ('P002', 'A2002', 'A2002', '烏龍茶禮盒', '盒', 735,
      REPLACE(CAST(DATEADD(-70 DAY TO :TODAY) AS VARCHAR(10)), '-', '/'), 12);
END^

-- ---------------------------------------------------------------------
-- Purchase orders PO<date><nnn>
-- ---------------------------------------------------------------------

EXECUTE BLOCK
AS
  DECLARE B INTEGER = 1;
  DECLARE L INTEGER;
  DECLARE TODAY DATE;
  DECLARE D DATE;
  DECLARE DT VARCHAR(10);
  DECLARE ORDER_ID VARCHAR(20);
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE PROVIDER_NAME VARCHAR(50);
  DECLARE TAX_KIND VARCHAR(1);
  DECLARE DISABLE_FLAG VARCHAR(5);
  DECLARE STATE_NO INTEGER;
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_NAME VARCHAR(50);
  DECLARE PROD_SCALE VARCHAR(30);
  DECLARE PROD_BARCODE VARCHAR(20);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE PACK1 VARCHAR(10);
  DECLARE PACK1_QTY DOUBLE PRECISION;
  DECLARE STD_COST DOUBLE PRECISION;
  DECLARE SALE_PRICE DOUBLE PRECISION;
  DECLARE U_DIS DOUBLE PRECISION;
  DECLARE V_QTY DOUBLE PRECISION;
  DECLARE V_GIVE_QTY DOUBLE PRECISION;
  DECLARE QTY DOUBLE PRECISION;
  DECLARE GIVE_QTY DOUBLE PRECISION;
  DECLARE IN_QTY DOUBLE PRECISION;
  DECLARE B_PRICE DOUBLE PRECISION;
  DECLARE V_PRICE DOUBLE PRECISION;
  DECLARE AMT DOUBLE PRECISION;
  DECLARE TOTAL DOUBLE PRECISION;
BEGIN
  TODAY = CURRENT_DATE;
  WHILE (B <= 8) DO
  BEGIN
    -- 1 open, 2 partly received, 3 disabled, 4 fully received,
    -- 5 only the gifts missing, 6 open, 7 named by a receipt bill, 8 open.
    PROVIDER_ID = DECODE(B, 1, 'P001', 2, 'P003', 3, 'P004', 4, 'P007', 5, 'P010', 6, 'P008', 7, 'P001', 'P006');
    D = DATEADD(-DECODE(B, 1, 3, 2, 12, 3, 20, 4, 35, 5, 18, 6, 1, 9) DAY TO TODAY);
    -- Order 7 was placed before the receipt of last month that names it.
    IF (B = 7) THEN
      D = DATEADD(-3 DAY TO DATEADD(-1 MONTH TO DATEADD(1 - EXTRACT(DAY FROM TODAY) DAY TO TODAY)));
    DT = REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
    ORDER_ID = 'PO' || REPLACE(DT, '/', '') || LPAD(B, 3, '0');
    DISABLE_FLAG = IIF(B = 3, CAST('True' AS VARCHAR(5)), CAST('False' AS VARCHAR(5)));
    SELECT PROVIDER_NAME, Tax_Kind FROM PROVIDER WHERE PROVIDER_ID = :PROVIDER_ID INTO :PROVIDER_NAME, :TAX_KIND;
    TOTAL = 0;
    L = 0;
    FOR SELECT FIRST 5 SKIP (MOD(:B, 2) * 2) PROD_ID, PROD_NAME, PROD_SCALE, PROD_BARCODE, UNITNAME,
          COALESCE(PACK1, UNITNAME), COALESCE(PACK1_QTY, 1), STD_COST, SALE_PRICE, COALESCE(U_DIS, 100)
        FROM PRODUCT
        WHERE PROVIDER_ID = :PROVIDER_ID AND FLAG = '商品' AND DEL_FLAG = 'False' AND IN_TAG = '0'
        ORDER BY PROD_ID
        INTO :PROD_ID, :PROD_NAME, :PROD_SCALE, :PROD_BARCODE, :UNITNAME, :PACK1, :PACK1_QTY,
          :STD_COST, :SALE_PRICE, :U_DIS
    DO
    BEGIN
      L = L + 1;
      V_QTY = 2 + MOD(B + L, 5);
      V_GIVE_QTY = IIF(MOD(L, 3) = 1, 1, 0);
      QTY = V_QTY * PACK1_QTY;
      GIVE_QTY = V_GIVE_QTY * PACK1_QTY;
      B_PRICE = STD_COST * PACK1_QTY;
      V_PRICE = B_PRICE * U_DIS / 100;
      AMT = ROUND(V_QTY * V_PRICE, 0);
      STATE_NO = B;
      -- Order 5: every line received in full except the gift of line 1,
      -- so it is not listed as open but can still be imported.
      IF (STATE_NO = 5 AND L = 1) THEN
      BEGIN
        V_GIVE_QTY = 1;
        GIVE_QTY = PACK1_QTY;
      END
      IN_QTY = DECODE(STATE_NO,
        2, IIF(MOD(L, 2) = 0, QTY, QTY / 2),
        4, QTY + GIVE_QTY,
        5, IIF(L = 1, QTY, QTY + GIVE_QTY),
        7, IIF(L = 1, QTY - PACK1_QTY, QTY + GIVE_QTY),
        0);
      TOTAL = TOTAL + AMT;
      INSERT INTO BUYBILL_SUB (MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, PROD_SCALE, PROD_BARCODE,
          UNITNAME, QTY, GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT,
          SALE_PRICE, PACK_QTY, STOCK_ID, REMARK, CHG_DATE, CHG_USER)
        VALUES (:ORDER_ID, SUBSTRING(REPLACE(:DT, '/', '') FROM 3 FOR 6) || '-1030' || LPAD(:L, 2, '0') || ' ' || LPAD(:L * 17, 3, '0'),
          :PROD_ID, :PROD_ID, :PROD_NAME, :PROD_SCALE, :PROD_BARCODE,
          :UNITNAME, :QTY, :GIVE_QTY, :IN_QTY, :V_QTY, :PACK1, :V_GIVE_QTY, :B_PRICE, :U_DIS, :V_PRICE,
          :V_PRICE / :PACK1_QTY, :AMT, :SALE_PRICE, 1, 'A01', IIF(:L = 2, '請於上午送達', NULL), :DT, 'A002');
    END
    INSERT INTO BUYBILL_MASTER (MASTERBILLID, BILL_DATE, IN_DATE, PROVIDER_ID, PROVIDER_NAME, EMPLOYEE_ID, EMPLOYEE_NAME,
        STORE_ID, STOCK_ID, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, TAX_KIND, DISABLE_FLAG, NOTE, CHG_DATE, CHG_USER)
      VALUES (:ORDER_ID, :DT, REPLACE(CAST(DATEADD(7 DAY TO :D) AS VARCHAR(10)), '-', '/'), :PROVIDER_ID, :PROVIDER_NAME,
        'A002', '陳美玲', '01', 'A01', :TOTAL, IIF(:TAX_KIND = '0', ROUND(:TOTAL * 0.05, 0), 0),
        :TOTAL + IIF(:TAX_KIND = '0', ROUND(:TOTAL * 0.05, 0), 0), :TAX_KIND, :DISABLE_FLAG,
        DECODE(:B, 3, '廠商缺貨,作廢', 7, '已部分進貨', NULL), :DT, 'A002');
    B = B + 1;
  END
END^

-- ---------------------------------------------------------------------
-- Consignment receipt bills of the previous and the current month
-- ---------------------------------------------------------------------

EXECUTE BLOCK
AS
  DECLARE FUNCTION R(X DOUBLE PRECISION) RETURNS DOUBLE PRECISION
  AS
  BEGIN
    -- Whole units, halves away from zero, as the bill rounds money.
    RETURN SIGN(X) * FLOOR(ABS(X) + 0.5);
  END
  DECLARE TAX_IN DOUBLE PRECISION = 0.05;
  DECLARE B INTEGER = 1;
  DECLARE L INTEGER;
  DECLARE NLINES INTEGER;
  DECLARE K INTEGER;
  DECLARE TODAY DATE;
  DECLARE MONTH_START DATE;
  DECLARE PREV_START DATE;
  DECLARE D DATE;
  DECLARE BILL_DATE VARCHAR(10);
  DECLARE YYMMDD VARCHAR(6);
  DECLARE SEQ INTEGER;
  DECLARE BILL_ID VARCHAR(20);
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE PROVIDER_NAME VARCHAR(50);
  DECLARE PROVIDER_IDAC VARCHAR(10);
  DECLARE H_TAX_KIND VARCHAR(1);
  DECLARE PRICE_FLAG VARCHAR(1);
  DECLARE IDISCOUNT DOUBLE PRECISION;
  DECLARE CLOSE_DAY INTEGER;
  DECLARE ACC_DATE VARCHAR(10);
  DECLARE EMPLOYEE_ID VARCHAR(10);
  DECLARE EMPLOYEE_NAME VARCHAR(20);
  DECLARE SOURCEID VARCHAR(20);
  DECLARE SOURCE_DATE VARCHAR(10);
  DECLARE FIRST_FREE VARCHAR(20);
  DECLARE FR_FLAG VARCHAR(10);
  DECLARE PROJ_ID VARCHAR(20);
  DECLARE PAYED_AMT DOUBLE PRECISION;
  DECLARE TOTAL_DISCOUNT2 DOUBLE PRECISION;
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_NAME VARCHAR(50);
  DECLARE PROD_SCALE VARCHAR(30);
  DECLARE PROD_BARCODE VARCHAR(20);
  DECLARE UNITNAME VARCHAR(10);
  DECLARE PACK1 VARCHAR(10);
  DECLARE PACK1_QTY DOUBLE PRECISION;
  DECLARE PACK2 VARCHAR(10);
  DECLARE PACK2_QTY DOUBLE PRECISION;
  DECLARE IN_PACK VARCHAR(10);
  DECLARE PD_ITEMID VARCHAR(10);
  DECLARE STOCK_QTY VARCHAR(5);
  DECLARE P_STD DOUBLE PRECISION;
  DECLARE P_AVG DOUBLE PRECISION;
  DECLARE SALE_PRICE DOUBLE PRECISION;
  DECLARE P_U_DIS DOUBLE PRECISION;
  DECLARE P_FREE_TAX DOUBLE PRECISION;
  DECLARE P_TAX_KIND VARCHAR(10);
  DECLARE NOW_QTY DOUBLE PRECISION;
  DECLARE V_UNIT VARCHAR(10);
  DECLARE F DOUBLE PRECISION;
  DECLARE V_QTY DOUBLE PRECISION;
  DECLARE V_GIVE_QTY DOUBLE PRECISION;
  DECLARE B_PRICE DOUBLE PRECISION;
  DECLARE U_DIS DOUBLE PRECISION;
  DECLARE V_PRICE DOUBLE PRECISION;
  DECLARE AMT DOUBLE PRECISION;
  DECLARE QTY DOUBLE PRECISION;
  DECLARE GIVE_QTY DOUBLE PRECISION;
  DECLARE STD_COST DOUBLE PRECISION;
  DECLARE NET_COST DOUBLE PRECISION;
  DECLARE FREE_TAX DOUBLE PRECISION;
  DECLARE FREE_AMT DOUBLE PRECISION;
  DECLARE ORDER_QTY DOUBLE PRECISION;
  DECLARE ORDER_UNIT VARCHAR(10);
  DECLARE SUB_TOTAL DOUBLE PRECISION;
  DECLARE SUB_TFREE DOUBLE PRECISION;
  DECLARE TOTAL_AMT DOUBLE PRECISION;
  DECLARE TOTAL_TAX DOUBLE PRECISION;
  DECLARE TOTAL_MONEY DOUBLE PRECISION;
  DECLARE TFREE_AMT DOUBLE PRECISION;
  DECLARE TOTAL_DISCOUNT DOUBLE PRECISION;
  DECLARE SURPLUS DOUBLE PRECISION;
BEGIN
  TODAY = CURRENT_DATE;
  MONTH_START = DATEADD(1 - EXTRACT(DAY FROM TODAY) DAY TO TODAY);
  PREV_START = DATEADD(-1 MONTH TO MONTH_START);
  SELECT MIN(MASTERBILLID) FROM BUYBILL_MASTER WHERE MASTERBILLID LIKE 'PO%007' INTO :SOURCEID;
  SELECT BILL_DATE FROM BUYBILL_MASTER WHERE MASTERBILLID = :SOURCEID INTO :SOURCE_DATE;
  SELECT MIN(PROD_ID) FROM PRODUCT
    WHERE PROVIDER_ID = 'P001' AND TAX_KIND = '免稅' AND FLAG = '商品' AND DEL_FLAG = 'False' AND IN_TAG = '0'
    INTO :FIRST_FREE;

  WHILE (B <= 9) DO
  BEGIN
    -- Bills 1-5 in the previous month, 6-9 in this month up to today.
    IF (B <= 5) THEN
      D = DATEADD(DECODE(B, 1, 2, 2, 21, 3, 8, 4, 8, 15) DAY TO PREV_START);
    ELSE
      D = DATEADD(MINVALUE(DECODE(B, 6, 0, 7, 2, 8, 5, 17), DATEDIFF(DAY FROM MONTH_START TO TODAY)) DAY TO MONTH_START);
    BILL_DATE = REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
    YYMMDD = SUBSTRING(BILL_DATE FROM 3 FOR 2) || SUBSTRING(BILL_DATE FROM 6 FOR 2) || SUBSTRING(BILL_DATE FROM 9 FOR 2);

    PROVIDER_ID = DECODE(B, 1, 'P001', 2, 'P003', 3, 'P002', 4, 'P008', 5, 'P005', 6, 'P001', 7, 'P007', 8, 'P010', 'P009');
    SELECT PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, PROVIDER_IDAC,
        IIF(close_accdate SIMILAR TO '[0-9]+', CAST(close_accdate AS INTEGER), 31)
      FROM PROVIDER WHERE PROVIDER_ID = :PROVIDER_ID
      INTO :PROVIDER_NAME, :H_TAX_KIND, :PRICE_FLAG, :IDISCOUNT, :PROVIDER_IDAC, :CLOSE_DAY;
    IDISCOUNT = COALESCE(IDISCOUNT, 100);
    IF (EXTRACT(DAY FROM D) > CLOSE_DAY) THEN
      ACC_DATE = REPLACE(CAST(DATEADD((31 - CLOSE_DAY) DAY TO D) AS VARCHAR(10)), '-', '/');
    ELSE
      ACC_DATE = BILL_DATE;
    EMPLOYEE_ID = IIF(MOD(B, 3) = 0, 'A002', 'A001');
    SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = :EMPLOYEE_ID INTO :EMPLOYEE_NAME;
    FR_FLAG = DECODE(B, 4, '宅配', 7, '指寄', '自送');
    PROJ_ID = DECODE(B, 3, 'PJ2403', 8, 'PJ2402', NULL);
    TOTAL_DISCOUNT2 = IIF(B = 2, 30, 0);
    NLINES = 3 + MOD(B * 5, 6);

    -- Next number of the date, form 0: YYYYMMDD and four digits.
    SEQ = COALESCE((SELECT LAST_ID FROM TEMP_TOVRAID WHERE BILL_DATE = :BILL_DATE), 1);
    BILL_ID = REPLACE(BILL_DATE, '/', '') || LPAD(SEQ, 4, '0');
    UPDATE OR INSERT INTO TEMP_TOVRAID (BILL_DATE, LAST_ID) VALUES (:BILL_DATE, :SEQ + 1) MATCHING (BILL_DATE);

    SUB_TOTAL = 0;
    SUB_TFREE = 0;
    L = 0;
    FOR SELECT FIRST (:NLINES) SKIP (MOD(:B, 3)) PROD_ID, PROD_NAME, PROD_SCALE, PROD_BARCODE, UNITNAME,
          PACK1, PACK1_QTY, PACK2, PACK2_QTY, IN_PACK, PD_ITEMID, STOCK_QTY, STD_COST, AVG_COST, SALE_PRICE,
          U_DIS, FREE_TAX, TAX_KIND, COALESCE(NOW_QTY, 0)
        FROM PRODUCT
        WHERE PROVIDER_ID = :PROVIDER_ID AND FLAG = '商品' AND DEL_FLAG = 'False' AND IN_TAG = '0'
          AND (:B <> 1 OR PROD_ID NOT IN (SELECT PROD_ID FROM BUYBILL_SUB WHERE MASTERBILLID = :SOURCEID))
        -- Bill 6 starts with one tax-exempt product of a taxed provider.
        ORDER BY IIF(:B <> 6 OR PD_ITEMID <> '06', 1, IIF(PROD_ID = :FIRST_FREE, 0, 2)), PROD_ID
        INTO :PROD_ID, :PROD_NAME, :PROD_SCALE, :PROD_BARCODE, :UNITNAME,
          :PACK1, :PACK1_QTY, :PACK2, :PACK2_QTY, :IN_PACK, :PD_ITEMID, :STOCK_QTY, :P_STD, :P_AVG, :SALE_PRICE,
          :P_U_DIS, :P_FREE_TAX, :P_TAX_KIND, :NOW_QTY
    DO
    BEGIN
      L = L + 1;
      -- Entered in the product's purchase unit, one line in base units.
      V_UNIT = IIF(MOD(L, 4) = 3, UNITNAME, COALESCE(IN_PACK, UNITNAME));
      IF (V_UNIT = UNITNAME) THEN F = 1;
      ELSE IF (V_UNIT = PACK1) THEN F = PACK1_QTY;
      ELSE IF (V_UNIT = PACK2) THEN F = PACK1_QTY * PACK2_QTY;
      ELSE F = 1;
      V_QTY = IIF(F = 1, 6 + MOD(L * 7, 20), 1 + MOD(B + L, 4));
      V_GIVE_QTY = IIF(L = 2 AND MOD(B, 2) = 0, 1, 0);
      B_PRICE = P_STD * F;
      U_DIS = COALESCE(P_U_DIS, 100);
      V_PRICE = B_PRICE * U_DIS / 100;
      AMT = R(V_QTY * V_PRICE);
      QTY = V_QTY * F;
      GIVE_QTY = V_GIVE_QTY * F;
      STD_COST = IIF(QTY <> 0, V_PRICE / F, 0);
      FREE_TAX = COALESCE(P_FREE_TAX, 0);
      NET_COST = IIF(H_TAX_KIND = '1', FREE_TAX + (STD_COST - FREE_TAX) / (1 + TAX_IN), STD_COST);
      IF (P_TAX_KIND = '免稅') THEN FREE_TAX = STD_COST;
      FREE_AMT = FREE_TAX * QTY;
      ORDER_QTY = 0;
      ORDER_UNIT = '';
      SUB_TOTAL = SUB_TOTAL + AMT;
      SUB_TFREE = SUB_TFREE + FREE_AMT;
      INSERT INTO TOVRA_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, QTY, UNITNAME, STD_COST, AMT,
          BILL_DATE, STORE_ID, STOCK_ID, PROD_BARCODE, SOURCEID, TEMPPRODID, V_QTY, V_UNIT, V_PRICE, PACK1_QTY,
          PACK1_NAME, PACK2_QTY, PACK2_NAME, STOCK_QTY, PD_ITEMID, ORDER_QTY, ORDER_UNIT, DISCOUNT, REMARK,
          SALE_PRICE, CHG_DATE, CHG_USER, FLAG, PROVIDER_ID, PACK_QTY, BILL_KIND, give, give_qty, net_cost, U_DIS,
          B_PRICE, ACC_DATE, OLD_QTY, NEW_QTY, V_GIVE_QTY, O_STD, N_STD, O_AVG, N_AVG, FREE_TAX, FREE_AMT, TAX_KIND)
        VALUES (:BILL_ID, :YYMMDD || '-' || LPAD(9 + MOD(:B, 8), 2, '0') || LPAD(10 + :L, 2, '0') || LPAD(MOD(:L * 13, 60), 2, '0')
            || ' ' || LPAD(MOD(:L * 137, 1000), 3, '0'),
          :PROD_ID, :PROD_NAME, COALESCE(:PROD_SCALE, ''), :QTY, :UNITNAME, :STD_COST, :AMT,
          :BILL_DATE, '01', 'A01', COALESCE(:PROD_BARCODE, ''), '', IIF(MOD(:L, 5) = 4 AND :PROD_BARCODE IS NOT NULL, :PROD_BARCODE, :PROD_ID),
          :V_QTY, :V_UNIT, :V_PRICE, COALESCE(:PACK1_QTY, 1),
          COALESCE(:PACK1, ''), COALESCE(:PACK2_QTY, 1), COALESCE(:PACK2, ''), COALESCE(:STOCK_QTY, ''), COALESCE(:PD_ITEMID, ''),
          :ORDER_QTY, :ORDER_UNIT,
          IIF(:SALE_PRICE <> 0, CAST(R((:SALE_PRICE - :STD_COST) * 100 / :SALE_PRICE) AS INTEGER) || '%', '100%'),
          IIF(:L = 1 AND :B = 3, '外盒壓損一箱', ''),
          :SALE_PRICE, :BILL_DATE, :EMPLOYEE_ID, '寄賣進貨', :PROVIDER_ID, 1, '寄賣', 'False', :GIVE_QTY, :NET_COST, :U_DIS,
          :B_PRICE, :ACC_DATE, :NOW_QTY, :NOW_QTY + :QTY, :V_GIVE_QTY, :P_STD, :P_STD, :P_AVG, :P_AVG, :FREE_TAX, :FREE_AMT,
          COALESCE(:P_TAX_KIND, ''));
      -- As the save does: latest receipt date and cost on the product.
      UPDATE PRODUCT SET NEAR_INDATE = :BILL_DATE, P_LTCOST = :STD_COST WHERE PROD_ID = :PROD_ID;
    END

    -- Bill 1 also takes in the open part of purchase order 007.
    IF (B = 1 AND SOURCEID IS NOT NULL) THEN
    BEGIN
      K = 0;
      FOR SELECT s.PROD_ID, s.PROD_NAME, s.PROD_SCALE, s.PROD_BARCODE, s.UNITNAME, p.PACK1, p.PACK1_QTY, p.PACK2,
            p.PACK2_QTY, p.PD_ITEMID, p.STOCK_QTY, p.STD_COST, p.AVG_COST, s.SALE_PRICE, s.U_DIS, p.FREE_TAX,
            p.TAX_KIND, COALESCE(p.NOW_QTY, 0), s.V_UNIT, s.V_QTY, s.V_GIVE_QTY, s.B_PRICE, s.QTY
          FROM BUYBILL_SUB s JOIN PRODUCT p ON p.PROD_ID = s.PROD_ID
          WHERE s.MASTERBILLID = :SOURCEID
          ORDER BY s.KEYINTIME
          INTO :PROD_ID, :PROD_NAME, :PROD_SCALE, :PROD_BARCODE, :UNITNAME, :PACK1, :PACK1_QTY, :PACK2,
            :PACK2_QTY, :PD_ITEMID, :STOCK_QTY, :P_STD, :P_AVG, :SALE_PRICE, :U_DIS, :P_FREE_TAX,
            :P_TAX_KIND, :NOW_QTY, :V_UNIT, :ORDER_QTY, :V_GIVE_QTY, :B_PRICE, :QTY
      DO
      BEGIN
        L = L + 1;
        K = K + 1;
        ORDER_UNIT = V_UNIT;
        F = IIF(V_UNIT = PACK1, PACK1_QTY, 1);
        -- The last pack of the first order line is still owed.
        V_QTY = IIF(K = 1 AND ORDER_QTY > 1, ORDER_QTY - 1, ORDER_QTY);
        V_PRICE = B_PRICE * U_DIS / 100;
        AMT = R(V_QTY * V_PRICE);
        QTY = V_QTY * F;
        GIVE_QTY = V_GIVE_QTY * F;
        STD_COST = IIF(QTY <> 0, V_PRICE / F, 0);
        FREE_TAX = COALESCE(P_FREE_TAX, 0);
        NET_COST = IIF(H_TAX_KIND = '1', FREE_TAX + (STD_COST - FREE_TAX) / (1 + TAX_IN), STD_COST);
        IF (P_TAX_KIND = '免稅') THEN FREE_TAX = STD_COST;
        FREE_AMT = FREE_TAX * QTY;
        SUB_TOTAL = SUB_TOTAL + AMT;
        SUB_TFREE = SUB_TFREE + FREE_AMT;
        INSERT INTO TOVRA_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, QTY, UNITNAME, STD_COST, AMT,
            BILL_DATE, STORE_ID, STOCK_ID, PROD_BARCODE, SOURCEID, TEMPPRODID, V_QTY, V_UNIT, V_PRICE, PACK1_QTY,
            PACK1_NAME, PACK2_QTY, PACK2_NAME, STOCK_QTY, PD_ITEMID, ORDER_QTY, ORDER_UNIT, DISCOUNT, REMARK,
            SALE_PRICE, CHG_DATE, CHG_USER, FLAG, PROVIDER_ID, PACK_QTY, BILL_KIND, give, give_qty, net_cost, U_DIS,
            B_PRICE, ACC_DATE, OLD_QTY, NEW_QTY, V_GIVE_QTY, O_STD, N_STD, O_AVG, N_AVG, FREE_TAX, FREE_AMT, TAX_KIND)
          VALUES (:BILL_ID, :YYMMDD || '-1400' || LPAD(:L, 2, '0') || ' ' || LPAD(MOD(:L * 71, 1000), 3, '0'),
            :PROD_ID, :PROD_NAME, COALESCE(:PROD_SCALE, ''), :QTY, :UNITNAME, :STD_COST, :AMT,
            :BILL_DATE, '01', 'A01', COALESCE(:PROD_BARCODE, ''), :SOURCEID, :PROD_ID,
            :V_QTY, :V_UNIT, :V_PRICE, COALESCE(:PACK1_QTY, 1),
            COALESCE(:PACK1, ''), COALESCE(:PACK2_QTY, 1), COALESCE(:PACK2, ''), COALESCE(:STOCK_QTY, ''), COALESCE(:PD_ITEMID, ''),
            :ORDER_QTY, :ORDER_UNIT,
            IIF(:SALE_PRICE <> 0, CAST(R((:SALE_PRICE - :STD_COST) * 100 / :SALE_PRICE) AS INTEGER) || '%', '100%'),
            '', :SALE_PRICE, :BILL_DATE, :EMPLOYEE_ID, '寄賣進貨', :PROVIDER_ID, 1, '寄賣', 'False', :GIVE_QTY, :NET_COST, :U_DIS,
            :B_PRICE, :ACC_DATE, :NOW_QTY, :NOW_QTY + :QTY, :V_GIVE_QTY, :P_STD, :P_STD, :P_AVG, :P_AVG, :FREE_TAX, :FREE_AMT,
            COALESCE(:P_TAX_KIND, ''));
        UPDATE PRODUCT SET NEAR_INDATE = :BILL_DATE, P_LTCOST = :STD_COST WHERE PROD_ID = :PROD_ID;
      END
    END

    -- Header totals from the line sums, by the header's tax kind.
    TFREE_AMT = R(SUB_TFREE);
    IF (H_TAX_KIND = '0') THEN
    BEGIN
      TOTAL_MONEY = R(SUB_TOTAL);
      TOTAL_AMT = TOTAL_MONEY - TFREE_AMT;
      TOTAL_TAX = R(TOTAL_AMT * TAX_IN);
      TOTAL_MONEY = TOTAL_AMT + TOTAL_TAX + TFREE_AMT;
    END
    ELSE IF (H_TAX_KIND = '1') THEN
    BEGIN
      TOTAL_MONEY = R(SUB_TOTAL);
      TOTAL_AMT = R((TOTAL_MONEY - TFREE_AMT) / (1 + TAX_IN));
      TOTAL_TAX = R(TOTAL_AMT * TAX_IN);
      TOTAL_AMT = TOTAL_MONEY - TOTAL_TAX - R(TFREE_AMT);
    END
    ELSE
    BEGIN
      TFREE_AMT = R(SUB_TOTAL);
      TOTAL_MONEY = R(SUB_TOTAL);
      TOTAL_AMT = 0;
      TOTAL_TAX = 0;
    END
    TOTAL_DISCOUNT = TOTAL_MONEY - R(TOTAL_MONEY * IDISCOUNT / 100);
    -- Bill 2 has been paid in full and offset (see PAY_SUB below).
    PAYED_AMT = IIF(B = 2, R(TOTAL_MONEY) - TOTAL_DISCOUNT - TOTAL_DISCOUNT2, 0);
    SURPLUS = R(TOTAL_MONEY) - TOTAL_DISCOUNT - PAYED_AMT - TOTAL_DISCOUNT2;

    INSERT INTO TOVRA_MASTER (MASTERBILLID, BILL_DATE, EMPLOYEE_ID, EMPLOYEE_NAME, PROVIDER_ID, PROVIDER_NAME,
        SOURCEID, SOURCE_DATE, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, NOW_PAY, TOTAL_DISCOUNT, SURPLUS, PAYED_AMT,
        STORE_ID, STOCK_ID, STOCK_NAME, FLAG, TAX_KIND, FR_FLAG, NOTE, PRICE_FLAG, REC_MEM, REC_ADD, REC_PHONE,
        CHG_DATE, CHG_USER, BUY_CLASS, INVOICE_NUM, BILL_KIND, IDISCOUNT, t_flag, ACC_DATE, PROJ_ID,
        TOTAL_DISCOUNT2, DEP_NO, PROVIDER_IDAC, TFREE_AMT)
      VALUES (:BILL_ID, :BILL_DATE, :EMPLOYEE_ID, :EMPLOYEE_NAME, :PROVIDER_ID, :PROVIDER_NAME,
        IIF(:B = 1, :SOURCEID, ''), IIF(:B = 1, :SOURCE_DATE, ''), :TOTAL_AMT, :TOTAL_TAX, :TOTAL_MONEY, 0,
        :TOTAL_DISCOUNT, :SURPLUS, :PAYED_AMT,
        '01', 'A01', '', '寄賣進貨', :H_TAX_KIND, :FR_FLAG, DECODE(:B, 1, '依採購單部分到貨', 4, '冷藏車配送', ''),
        :PRICE_FLAG,
        IIF(:B = 7, '張雅婷', ''), IIF(:B = 7, '新北市板橋區文化路一段20號', ''), IIF(:B = 7, '02-2960-2001', ''),
        :BILL_DATE, :EMPLOYEE_ID, IIF(MOD(:B, 4) = 0, 'U', 'S'),
        IIF(:H_TAX_KIND = '2', '', DECODE(MOD(:B, 3), 0, 'AB', 1, 'CD', 'EF') || LPAD(12345000 + :B * 37, 8, '0')),
        '寄賣', :IDISCOUNT, 'S', :ACC_DATE, COALESCE(:PROJ_ID, ''), :TOTAL_DISCOUNT2, 'D01',
        COALESCE(NULLIF(:PROVIDER_IDAC, ''), :PROVIDER_ID), :TFREE_AMT);
    B = B + 1;
  END
END^

-- ---------------------------------------------------------------------
-- Payments, cost closings, vouchers
-- ---------------------------------------------------------------------

EXECUTE BLOCK
AS
  DECLARE TODAY DATE;
  DECLARE MONTH_START DATE;
  DECLARE CLOSE_END DATE;
  DECLARE D DATE;
  DECLARE PAID_ID VARCHAR(20);
  DECLARE PAID_AMT DOUBLE PRECISION;
  DECLARE OTHER_ID VARCHAR(20);
  DECLARE VOUCHER_ID VARCHAR(20);
  DECLARE VOUCHER_DATE VARCHAR(10);
  DECLARE VOUCHER_AMT DOUBLE PRECISION;
BEGIN
  TODAY = CURRENT_DATE;
  MONTH_START = DATEADD(1 - EXTRACT(DAY FROM TODAY) DAY TO TODAY);
  -- Costs are closed up to the last day of the month before last.
  CLOSE_END = DATEADD(-1 DAY TO DATEADD(-1 MONTH TO MONTH_START));
  D = DATEADD(-6 DAY TO CLOSE_END);
  WHILE (D <= CLOSE_END) DO
  BEGIN
    INSERT INTO X_DAYACC_MASTER (SAL_DATE, STORE_ID, CHG_DATE, CHG_USER)
      VALUES (REPLACE(CAST(:D AS VARCHAR(10)), '-', '/'), '01',
        REPLACE(CAST(DATEADD(1 DAY TO :D) AS VARCHAR(10)), '-', '/'), 'C001');
    D = DATEADD(1 DAY TO D);
  END

  -- The paid bill (P003, previous month) is offset by a payment; another
  -- bill has an offset row of 0, and a sales offset names a third.
  SELECT FIRST 1 MASTERBILLID, PAYED_AMT FROM TOVRA_MASTER WHERE PAYED_AMT <> 0 ORDER BY MASTERBILLID
    INTO :PAID_ID, :PAID_AMT;
  INSERT INTO PAY_SUB (MASTERBILLID, KEYINTIME, FLAG, TRAN_BILLID, TRAN_DATE, AMT, PATCH_AMT)
    VALUES ('PY' || SUBSTRING(:PAID_ID FROM 1 FOR 8) || '01', '000001', '進貨', :PAID_ID,
      REPLACE(CAST(:TODAY AS VARCHAR(10)), '-', '/'), :PAID_AMT, :PAID_AMT);
  SELECT FIRST 1 MASTERBILLID FROM TOVRA_MASTER WHERE PROVIDER_ID = 'P002' INTO :OTHER_ID;
  INSERT INTO PAY_SUB (MASTERBILLID, KEYINTIME, FLAG, TRAN_BILLID, TRAN_DATE, AMT, PATCH_AMT)
    VALUES ('PY' || SUBSTRING(:OTHER_ID FROM 1 FOR 8) || '02', '000001', '進貨', :OTHER_ID,
      REPLACE(CAST(:TODAY AS VARCHAR(10)), '-', '/'), 0, 0);
  SELECT FIRST 1 MASTERBILLID FROM TOVRA_MASTER WHERE PROVIDER_ID = 'P008' INTO :OTHER_ID;
  INSERT INTO PAY_SUB (MASTERBILLID, KEYINTIME, FLAG, TRAN_BILLID, TRAN_DATE, AMT, PATCH_AMT)
    VALUES ('PY' || SUBSTRING(:OTHER_ID FROM 1 FOR 8) || '03', '000001', '銷貨', :OTHER_ID,
      REPLACE(CAST(:TODAY AS VARCHAR(10)), '-', '/'), 500, 500);

  -- Vouchers made from the two oldest bills.
  FOR SELECT FIRST 2 MASTERBILLID, BILL_DATE, TOTAL_MONEY FROM TOVRA_MASTER ORDER BY BILL_DATE, MASTERBILLID
      INTO :VOUCHER_ID, :VOUCHER_DATE, :VOUCHER_AMT
  DO
    INSERT INTO ACC_MAIN (MASTERBILLID, BILL_DATE, SOURCE_ID, SOURCE_FLAG, REMARK, DEP_NO, DEBIT_AMT, CREDIT_AMT, CHG_DATE, CHG_USER)
      VALUES ('V' || :VOUCHER_ID, :VOUCHER_DATE, :VOUCHER_ID, 'F', '寄賣進貨轉傳票', 'D03', :VOUCHER_AMT, :VOUCHER_AMT,
        REPLACE(CAST(DATEADD(1 DAY TO CAST(REPLACE(:VOUCHER_DATE, '/', '-') AS DATE)) AS VARCHAR(10)), '-', '/'), 'C001');
END^

SET TERM ; ^

COMMIT;
