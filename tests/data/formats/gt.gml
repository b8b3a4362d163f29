graph [
   readme "The file small.gml holds \"quotes\"
and line breaks."
   node [
      id 0
      pos "0, -1"
   ]
   node [
      id 1
      pos "1, -1"
   ]
   node [
      id 2
      pos "2, -1"
   ]
   node [
      id 3
      pos "3, -1"
   ]
   node [
      id 4
      pos "4, -1"
   ]
   node [
      id 5
      pos "5, -1"
   ]
   node [
      id 6
      pos "6, -1"
   ]
   node [
      id 7
      pos "7, -1"
   ]
   node [
      id 8
      pos "8, -1"
   ]
   node [
      id 9
      pos "9, -1"
   ]
   node [
      id 10
      pos "10, -1"
   ]
   node [
      id 11
      pos "11, -1"
   ]
   node [
      id 12
      pos "12, -1"
   ]
   node [
      id 13
      pos "13, -1"
   ]
   node [
      id 14
      pos "14, -1"
   ]
   node [
      id 15
      pos "15, -1"
   ]
   node [
      id 16
      pos "16, -1"
   ]
   node [
      id 17
      pos "17, -1"
   ]
   node [
      id 18
      pos "18, -1"
   ]
   node [
      id 19
      pos "19, -1"
   ]
   node [
      id 20
      pos "20, -1"
   ]
   node [
      id 21
      pos "21, -1"
   ]
   node [
      id 22
      pos "22, -1"
   ]
   node [
      id 23
      pos "23, -1"
   ]
   edge [
      id 0
      source 0
      target 14
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 1
      source 2
      target 7
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 2
      source 2
      target 18
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 3
      source 3
      target 17
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 4
      source 3
      target 16
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 5
      source 4
      target 9
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 6
      source 4
      target 17
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 7
      source 5
      target 10
      note "say \"hi\""
      value 1
      vec "1, 2"
   ]
   edge [
      id 8
      source 5
      target 19
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 9
      source 6
      target 1
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 10
      source 7
      target 1
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 11
      source 7
      target 5
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 12
      source 7
      target 2
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 13
      source 7
      target 12
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 14
      source 8
      target 15
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 15
      source 8
      target 4
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 16
      source 9
      target 16
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 17
      source 9
      target 19
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 18
      source 9
      target 4
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 19
      source 10
      target 4
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 20
      source 10
      target 14
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 21
      source 10
      target 23
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 22
      source 12
      target 21
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 23
      source 13
      target 11
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 24
      source 14
      target 11
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 25
      source 14
      target 9
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 26
      source 14
      target 12
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 27
      source 15
      target 13
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 28
      source 15
      target 18
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 29
      source 15
      target 1
      note "say \"hi\""
      value 1
      vec "1, 2"
   ]
   edge [
      id 30
      source 15
      target 2
      note "say \"hi\""
      value 1
      vec "1, 2"
   ]
   edge [
      id 31
      source 17
      target 3
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 32
      source 17
      target 13
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 33
      source 17
      target 8
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 34
      source 18
      target 1
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 35
      source 18
      target 3
      note "say \"hi\""
      value 1
      vec "1, 2"
   ]
   edge [
      id 36
      source 18
      target 1
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 37
      source 18
      target 12
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 38
      source 18
      target 9
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 39
      source 18
      target 10
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 40
      source 19
      target 6
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 41
      source 20
      target 1
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 42
      source 20
      target 6
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
   edge [
      id 43
      source 20
      target 18
      note "say \"hi\""
      value 4
      vec "4, 2"
   ]
   edge [
      id 44
      source 21
      target 5
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 45
      source 21
      target 17
      note "say \"hi\""
      value 2.25
      vec "2.25, 2"
   ]
   edge [
      id 46
      source 21
      target 2
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 47
      source 21
      target 2
      note "say \"hi\""
      value 0.5
      vec "0.5, 2"
   ]
   edge [
      id 48
      source 22
      target 11
      note "say \"hi\""
      value 3
      vec "3, 2"
   ]
   edge [
      id 49
      source 23
      target 22
      note "say \"hi\""
      value 1.5
      vec "1.5, 2"
   ]
]
