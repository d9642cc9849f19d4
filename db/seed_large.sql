-- Bulk data for benches and load tests: products, consignment receipt
-- bills and their lines, generated in one EXECUTE BLOCK.
--
-- Input parameters, bound positionally in this order:
--   1 PRODUCTS     INTEGER     products to create, codes L0000001 upwards
--   2 BILLS        INTEGER     receipt bills to create in all
--   3 LINES        INTEGER     lines in all, spread evenly over the bills
--   4 MONTH_BILLS  INTEGER     how many of the BILLS fall in MONTH
--   5 BILL_MONTH   VARCHAR(7)  'YYYY/MM', the month that gets MONTH_BILLS
--                              (MONTH itself is a reserved word here)
--
-- The other bills are spread evenly over the twelve months before it;
-- the month's bills over all of its days. Bill numbers follow form 0
-- (YYYYMMDD and a sequence of at least four digits) and continue any
-- numbers already counted in TEMP_TOVRAID, which is left ready for the
-- next bill of every date used. Bills name the providers P001 to P010 and
-- their lines name the generated products (line i of bill b uses product
-- (7919 b + 104729 i) mod PRODUCTS), so run it after seed_demo.sql and
-- with PRODUCTS > 0 when lines are wanted. Codes and barcodes of the
-- generated products are unique and cannot meet those of the demo data:
-- PROD_ID L.., PROD_ID2 X.., barcodes 21.., pack barcodes 22.. and 23..
-- (no check digit).
--
-- Run over a UTF8 attachment. A second block without parameters refreshes
-- the index statistics so that the optimiser sees the new sizes.

SET TERM ^ ;

EXECUTE BLOCK (
  PRODUCTS INTEGER = ?,
  BILLS INTEGER = ?,
  LINES INTEGER = ?,
  MONTH_BILLS INTEGER = ?,
  BILL_MONTH VARCHAR(7) = ?)
AS
  -- Whole units, halves away from zero, as the bill rounds money.
  DECLARE FUNCTION R(X DOUBLE PRECISION) RETURNS DOUBLE PRECISION
  AS
  BEGIN
    RETURN SIGN(X) * FLOOR(ABS(X) + 0.5);
  END
  DECLARE FUNCTION DATE_TEXT(D DATE) RETURNS VARCHAR(10)
  AS
  BEGIN
    RETURN REPLACE(CAST(D AS VARCHAR(10)), '-', '/');
  END
  -- The product attributes are functions of its number, so that a line
  -- can be filled without reading the product back.
  DECLARE FUNCTION PNAME(I INTEGER) RETURNS VARCHAR(50)
  AS
  BEGIN
    RETURN DECODE(MOD(I, 8), 0, '清泉', 1, '福源', 2, '大和', 3, '安康', 4, '潔美', 5, '美佳', 6, '山嵐', '明山')
      || DECODE(MOD(I / 8, 16), 0, '綠茶', 1, '紅茶', 2, '烏龍茶', 3, '奶茶', 4, '洋芋片', 5, '餅乾',
           6, '巧克力', 7, '花生', 8, '洗衣精', 9, '洗碗精', 10, '衛生紙', 11, '牙膏',
           12, '原子筆', 13, '筆記本', 14, '白米', '地瓜')
      || DECODE(MOD(I / 128, 4), 0, '', 1, '家庭號', 2, '經濟包', '特級');
  END
  DECLARE FUNCTION PCOST(I INTEGER) RETURNS DOUBLE PRECISION
  AS
  BEGIN
    RETURN 8 + MOD(I * 37, 300) + MOD(I, 4) * 0.25;
  END
  DECLARE FUNCTION PACK1_QTY(I INTEGER) RETURNS DOUBLE PRECISION
  AS
  BEGIN
    RETURN DECODE(MOD(I, 3), 0, 6, 1, 12, 24);
  END
  DECLARE I INTEGER;
  DECLARE B INTEGER;
  DECLARE K INTEGER;
  DECLARE N_LINES INTEGER;
  DECLARE EARLIER INTEGER;
  DECLARE BASE_LINES INTEGER;
  DECLARE EXTRA_LINES INTEGER;
  DECLARE MONTH_START DATE;
  DECLARE MONTH_DAYS INTEGER;
  DECLARE SPAN_START DATE;
  DECLARE SPAN_DAYS INTEGER;
  DECLARE D DATE;
  DECLARE BILL_DATE VARCHAR(10);
  DECLARE PREV_DATE VARCHAR(10);
  DECLARE YYMMDD VARCHAR(6);
  DECLARE SEQ INTEGER;
  DECLARE BILL_ID VARCHAR(20);
  DECLARE P_NO INTEGER;
  DECLARE PROVIDER_ID VARCHAR(10);
  DECLARE PROVIDER_NAME VARCHAR(50);
  DECLARE H_TAX_KIND VARCHAR(1);
  DECLARE COST DOUBLE PRECISION;
  DECLARE PRICE DOUBLE PRECISION;
  DECLARE PROD_NO INTEGER;
  DECLARE PROD_ID VARCHAR(20);
  DECLARE PROD_NAME VARCHAR(50);
  DECLARE P1 DOUBLE PRECISION;
  DECLARE F DOUBLE PRECISION;
  DECLARE V_UNIT VARCHAR(10);
  DECLARE V_QTY DOUBLE PRECISION;
  DECLARE V_PRICE DOUBLE PRECISION;
  DECLARE AMT DOUBLE PRECISION;
  DECLARE NET_COST DOUBLE PRECISION;
  DECLARE SUB_TOTAL DOUBLE PRECISION;
  DECLARE TOTAL_AMT DOUBLE PRECISION;
  DECLARE TOTAL_TAX DOUBLE PRECISION;
  DECLARE TOTAL_MONEY DOUBLE PRECISION;
  DECLARE TFREE_AMT DOUBLE PRECISION;
  DECLARE CHG_USER VARCHAR(10);
BEGIN
  PRODUCTS = MAXVALUE(COALESCE(PRODUCTS, 0), 0);
  BILLS = MAXVALUE(COALESCE(BILLS, 0), 0);
  LINES = MAXVALUE(COALESCE(LINES, 0), 0);
  MONTH_BILLS = MINVALUE(MAXVALUE(COALESCE(MONTH_BILLS, 0), 0), BILLS);
  -- No exception is declared for this; a failing conversion carries the text.
  IF (BILL_MONTH IS NULL OR BILL_MONTH NOT SIMILAR TO '[0-9]{4}/(0[1-9]|1[0-2])') THEN
    D = CAST('BILL_MONTH must be YYYY/MM, got ' || COALESCE(BILL_MONTH, 'null') AS DATE);

  -- Products.
  I = 1;
  WHILE (I <= PRODUCTS) DO
  BEGIN
    COST = PCOST(I);
    PRICE = R(COST * 1.4);
    P1 = PACK1_QTY(I);
    INSERT INTO PRODUCT (PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, UNITNAME,
        PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2, PACK2_BARCODE, PROVIDER_ID,
        IN_PACK, STOCK_QTY, PSALE_PRICE, SALE_PRICE, STD_COST, AVG_COST,
        IN_TAG, DEL_FLAG, FLAG, PD_ITEMID, NOW_QTY, VIP_PRICE, P_PRICE, CR_PRICE, U_DIS, FREE_TAX,
        TAX_KIND, prn_code_yn, CHG_DATE, CHG_USER)
      VALUES ('L' || LPAD(:I, 7, '0'), IIF(MOD(:I, 2) = 0, 'X' || LPAD(:I, 7, '0'), NULL),
        '21' || LPAD(:I, 11, '0'), PNAME(:I), DECODE(MOD(:I, 3), 0, '標準', 1, '大', '小'), '個',
        :P1, '箱', '22' || LPAD(:I, 11, '0'), 4, '板', IIF(MOD(:I, 5) = 0, '23' || LPAD(:I, 11, '0'), NULL),
        'P' || LPAD(MOD(:I, 10) + 1, 3, '0'),
        '箱', 'True', R(:PRICE * 0.95), :PRICE, :COST, :COST,
        '0', 'False', '商品', LPAD(MOD(:I, 6) + 1, 2, '0'), MOD(:I * 13, 500),
        R(:PRICE * 0.9), R(:COST * 1.15), :PRICE, 100, 0,
        '應稅', 'Y', '2020/01/01', 'A001');
    I = I + 1;
  END

  -- Bills, oldest first so that each date's sequence runs in order.
  MONTH_START = CAST(REPLACE(BILL_MONTH, '/', '-') || '-01' AS DATE);
  MONTH_DAYS = DATEDIFF(DAY FROM MONTH_START TO DATEADD(1 MONTH TO MONTH_START));
  SPAN_START = DATEADD(-12 MONTH TO MONTH_START);
  SPAN_DAYS = DATEDIFF(DAY FROM SPAN_START TO MONTH_START);
  EARLIER = BILLS - MONTH_BILLS;
  BASE_LINES = IIF(BILLS > 0, LINES / BILLS, 0);
  EXTRA_LINES = IIF(BILLS > 0, MOD(LINES, BILLS), 0);
  PREV_DATE = NULL;
  SEQ = 0;
  B = 0;
  WHILE (B < BILLS) DO
  BEGIN
    IF (B < EARLIER) THEN
      D = DATEADD(CAST((CAST(B AS BIGINT) * SPAN_DAYS) / EARLIER AS INTEGER) DAY TO SPAN_START);
    ELSE
      D = DATEADD(CAST((CAST(B - EARLIER AS BIGINT) * MONTH_DAYS) / MONTH_BILLS AS INTEGER) DAY TO MONTH_START);
    BILL_DATE = DATE_TEXT(D);
    IF (PREV_DATE IS DISTINCT FROM BILL_DATE) THEN
    BEGIN
      IF (PREV_DATE IS NOT NULL) THEN
        UPDATE OR INSERT INTO TEMP_TOVRAID (BILL_DATE, LAST_ID) VALUES (:PREV_DATE, :SEQ) MATCHING (BILL_DATE);
      SEQ = COALESCE((SELECT LAST_ID FROM TEMP_TOVRAID WHERE BILL_DATE = :BILL_DATE), 1);
      PREV_DATE = BILL_DATE;
      YYMMDD = SUBSTRING(BILL_DATE FROM 3 FOR 2) || SUBSTRING(BILL_DATE FROM 6 FOR 2) || SUBSTRING(BILL_DATE FROM 9 FOR 2);
    END
    -- LPAD would cut a sequence above 9999; such numbers simply grow.
    BILL_ID = REPLACE(BILL_DATE, '/', '') || IIF(SEQ < 10000, LPAD(SEQ, 4, '0'), CAST(SEQ AS VARCHAR(10)));
    SEQ = SEQ + 1;

    P_NO = MOD(B, 10) + 1;
    PROVIDER_ID = 'P' || LPAD(P_NO, 3, '0');
    PROVIDER_NAME = DECODE(P_NO, 1, '福源食品股份有限公司', 2, '長青茶業行', 3, '清泉飲料股份有限公司',
      4, '大和糕餅有限公司', 5, '好味食品行', 6, '美佳文具有限公司', 7, '安康生活用品批發',
      8, '明山農產合作社', 9, '海洋水產行', '潔美日用品有限公司');
    H_TAX_KIND = DECODE(P_NO, 2, '1', 5, '1', 10, '1', 8, '2', 9, '2', '0');
    CHG_USER = IIF(MOD(B, 3) = 0, 'A002', 'A001');

    N_LINES = BASE_LINES + IIF(B < EXTRA_LINES, 1, 0);
    IF (PRODUCTS = 0) THEN N_LINES = 0;
    SUB_TOTAL = 0;
    K = 0;
    WHILE (K < N_LINES) DO
    BEGIN
      PROD_NO = MOD(CAST(B AS BIGINT) * 7919 + CAST(K AS BIGINT) * 104729, PRODUCTS) + 1;
      PROD_ID = 'L' || LPAD(PROD_NO, 7, '0');
      PROD_NAME = PNAME(PROD_NO);
      COST = PCOST(PROD_NO);
      PRICE = R(COST * 1.4);
      P1 = PACK1_QTY(PROD_NO);
      -- Two lines in three by the case, the rest by the piece.
      IF (MOD(K, 3) = 2) THEN
      BEGIN
        V_UNIT = '個'; F = 1; V_QTY = 1 + MOD(B + K, 24);
      END
      ELSE
      BEGIN
        V_UNIT = '箱'; F = P1; V_QTY = 1 + MOD(B + K, 5);
      END
      V_PRICE = COST * F;
      AMT = R(V_QTY * V_PRICE);
      NET_COST = IIF(H_TAX_KIND = '1', COST / 1.05, COST);
      SUB_TOTAL = SUB_TOTAL + AMT;
      INSERT INTO TOVRA_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, QTY, UNITNAME, STD_COST, AMT,
          BILL_DATE, STORE_ID, STOCK_ID, PROD_BARCODE, SOURCEID, TEMPPRODID, V_QTY, V_UNIT, V_PRICE, PACK1_QTY,
          PACK1_NAME, PACK2_QTY, PACK2_NAME, STOCK_QTY, PD_ITEMID, ORDER_QTY, ORDER_UNIT, DISCOUNT, REMARK,
          SALE_PRICE, CHG_DATE, CHG_USER, FLAG, PROVIDER_ID, PACK_QTY, BILL_KIND, give, give_qty, net_cost, U_DIS,
          B_PRICE, ACC_DATE, OLD_QTY, NEW_QTY, V_GIVE_QTY, O_STD, N_STD, O_AVG, N_AVG, FREE_TAX, FREE_AMT, TAX_KIND)
        VALUES (:BILL_ID,
          :YYMMDD || '-' || LPAD(8 + :K / 3600, 2, '0') || LPAD(MOD(:K / 60, 60), 2, '0') || LPAD(MOD(:K, 60), 2, '0') || ' 000',
          :PROD_ID, :PROD_NAME, DECODE(MOD(:PROD_NO, 3), 0, '標準', 1, '大', '小'), :V_QTY * :F, '個', :COST, :AMT,
          :BILL_DATE, '01', 'A01', '21' || LPAD(:PROD_NO, 11, '0'), '', :PROD_ID, :V_QTY, :V_UNIT, :V_PRICE, :P1,
          '箱', 4, '板', 'True', LPAD(MOD(:PROD_NO, 6) + 1, 2, '0'), 0, '',
          CAST(R((:PRICE - :COST) * 100 / :PRICE) AS INTEGER) || '%', '',
          :PRICE, :BILL_DATE, :CHG_USER, '寄賣進貨', :PROVIDER_ID, 1, '寄賣', 'False', 0, :NET_COST, 100,
          :V_PRICE, :BILL_DATE, 0, :V_QTY * :F, 0, :COST, :COST, :COST, :COST, 0, 0, '應稅');
      K = K + 1;
    END

    -- Totals by the header's tax kind; the generated lines are all taxed.
    TFREE_AMT = 0;
    TOTAL_MONEY = R(SUB_TOTAL);
    IF (H_TAX_KIND = '0') THEN
    BEGIN
      TOTAL_AMT = TOTAL_MONEY;
      TOTAL_TAX = R(TOTAL_AMT * 0.05);
      TOTAL_MONEY = TOTAL_AMT + TOTAL_TAX;
    END
    ELSE IF (H_TAX_KIND = '1') THEN
    BEGIN
      TOTAL_AMT = R(TOTAL_MONEY / 1.05);
      TOTAL_TAX = R(TOTAL_AMT * 0.05);
      TOTAL_AMT = TOTAL_MONEY - TOTAL_TAX;
    END
    ELSE
    BEGIN
      TFREE_AMT = TOTAL_MONEY;
      TOTAL_AMT = 0;
      TOTAL_TAX = 0;
    END
    INSERT INTO TOVRA_MASTER (MASTERBILLID, BILL_DATE, EMPLOYEE_ID, EMPLOYEE_NAME, PROVIDER_ID, PROVIDER_NAME,
        SOURCEID, SOURCE_DATE, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, NOW_PAY, TOTAL_DISCOUNT, SURPLUS, PAYED_AMT,
        STORE_ID, STOCK_ID, STOCK_NAME, FLAG, TAX_KIND, FR_FLAG, NOTE, PRICE_FLAG, REC_MEM, REC_ADD, REC_PHONE,
        CHG_DATE, CHG_USER, BUY_CLASS, INVOICE_NUM, BILL_KIND, IDISCOUNT, t_flag, ACC_DATE, PROJ_ID,
        TOTAL_DISCOUNT2, DEP_NO, PROVIDER_IDAC, TFREE_AMT)
      VALUES (:BILL_ID, :BILL_DATE, :CHG_USER, IIF(:CHG_USER = 'A001', '王小明', '陳美玲'), :PROVIDER_ID, :PROVIDER_NAME,
        '', '', :TOTAL_AMT, :TOTAL_TAX, :TOTAL_MONEY, 0, 0, :TOTAL_MONEY, 0,
        '01', 'A01', '', '寄賣進貨', :H_TAX_KIND, '自送', '', '0', '', '', '',
        :BILL_DATE, :CHG_USER, 'S', '', '寄賣', 100, 'S', :BILL_DATE, '',
        0, 'D01', :PROVIDER_ID, :TFREE_AMT);
    B = B + 1;
  END
  IF (PREV_DATE IS NOT NULL) THEN
    UPDATE OR INSERT INTO TEMP_TOVRAID (BILL_DATE, LAST_ID) VALUES (:PREV_DATE, :SEQ) MATCHING (BILL_DATE);
END^

-- Index selectivity was measured when the tables were empty.
EXECUTE BLOCK
AS
  DECLARE INDEX_NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        AND RDB$RELATION_NAME IN ('PRODUCT', 'TOVRA_MASTER', 'TOVRA_SUB', 'TEMP_TOVRAID')
      INTO :INDEX_NAME
  DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || INDEX_NAME;
END^

SET TERM ; ^

COMMIT;
