// The XML parser that scripts reach as TXMLParser; its body comes with the parser itself.
var TXMLParser = TXMLParser || {};
